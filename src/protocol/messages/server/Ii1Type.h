#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "protocol/messages/parts/SecurityParametersType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "ii1": the server offers a new identity: security parameters, the provider's identifier, keys and
// display data.
class Ii1Type {
public:
    const std::shared_ptr<SecurityParametersType>& getSPar() const { return sPar_; }
    void setSPar(std::shared_ptr<SecurityParametersType> value) { sPar_ = std::move(value); }
    const std::optional<std::string>& getSpId() const { return spId_; }
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    void setUidSp(OptBytes value) { uidSp_ = std::move(value); }
    void setSppuk(std::shared_ptr<PubKeyType> value) { sppuk_ = std::move(value); }
    void setEsppuk(OptBytes value) { esppuk_ = std::move(value); }
    const std::shared_ptr<PubKeyType>& getDhpuk1() const { return dhpuk1_; }
    void setDhpuk1(std::shared_ptr<PubKeyType> value) { dhpuk1_ = std::move(value); }
    const std::optional<std::string>& getDisplayNameSp() const { return displayNameSp_; }
    void setDisplayNameSp(std::optional<std::string> value) { displayNameSp_ = std::move(value); }
    const OptBytes& getDisplayIconSp() const { return displayIconSp_; }
    void setDisplayIconSp(OptBytes value) { displayIconSp_ = std::move(value); }
    const std::optional<std::string>& getHomeUrl() const { return homeUrl_; }
    void setHomeUrl(std::optional<std::string> value) { homeUrl_ = std::move(value); }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Ii1Type>> fields();

private:
    std::shared_ptr<SecurityParametersType> sPar_;
    std::optional<std::string> spId_;
    OptBytes uidSp_;
    std::shared_ptr<PubKeyType> sppuk_;
    OptBytes esppuk_;
    std::shared_ptr<PubKeyType> dhpuk1_;
    std::optional<std::string> displayNameSp_;
    OptBytes displayIconSp_;
    std::optional<std::string> homeUrl_;
};

}  // namespace vorn
