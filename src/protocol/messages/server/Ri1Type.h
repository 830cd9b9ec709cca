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

// "ri1": the server offers a renewed identity, with the elements of "ii1".
class Ri1Type {
public:
    const std::shared_ptr<SecurityParametersType>& getSPar() const { return sPar_; }
    const std::optional<std::string>& getSpId() const { return spId_; }
    const OptBytes& getUidSp() const { return uidSp_; }
    const std::shared_ptr<PubKeyType>& getSppuk() const { return sppuk_; }
    const OptBytes& getEsppuk() const { return esppuk_; }
    const std::shared_ptr<PubKeyType>& getDhpuk1() const { return dhpuk1_; }
    const std::optional<std::string>& getDisplayNameSp() const { return displayNameSp_; }
    const OptBytes& getDisplayIconSp() const { return displayIconSp_; }
    const std::optional<std::string>& getHomeUrl() const { return homeUrl_; }
    void setSPar(std::shared_ptr<SecurityParametersType> value) { sPar_ = std::move(value); }
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    void setUidSp(OptBytes value) { uidSp_ = std::move(value); }
    void setSppuk(std::shared_ptr<PubKeyType> value) { sppuk_ = std::move(value); }
    void setEsppuk(OptBytes value) { esppuk_ = std::move(value); }
    void setDhpuk1(std::shared_ptr<PubKeyType> value) { dhpuk1_ = std::move(value); }
    void setDisplayNameSp(std::optional<std::string> value) { displayNameSp_ = std::move(value); }
    void setDisplayIconSp(OptBytes value) { displayIconSp_ = std::move(value); }
    void setHomeUrl(std::optional<std::string> value) { homeUrl_ = std::move(value); }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Ri1Type>> fields();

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
