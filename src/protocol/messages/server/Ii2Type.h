#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/parts/ExtObjectType.h"
#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "ii2": the second step of an init.
class Ii2Type {
public:
    const std::optional<std::string>& getStatusSp() const { return statusSp_; }
    void setStatusSp(std::optional<std::string> value) { statusSp_ = std::move(value); }
    const std::optional<std::string>& getSpId() const { return spId_; }
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    const OptBytes& getUidSp() const { return uidSp_; }
    void setUidSp(OptBytes value) { uidSp_ = std::move(value); }
    const std::shared_ptr<PubKeyType>& getSppuk() const { return sppuk_; }
    void setSppuk(std::shared_ptr<PubKeyType> value) { sppuk_ = std::move(value); }
    const OptBytes& getEX() const { return eX_; }
    void setEX(OptBytes value) { eX_ = std::move(value); }
    const std::shared_ptr<PubKeyType>& getDhpuk2() const { return dhpuk2_; }
    void setDhpuk2(std::shared_ptr<PubKeyType> value) { dhpuk2_ = std::move(value); }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    const OptBytes& getSY() const { return sY_; }
    void setSY(OptBytes value) { sY_ = std::move(value); }
    const OptBytes& getSchnorrE() const { return schnorrE_; }
    void setSchnorrE(OptBytes value) { schnorrE_ = std::move(value); }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Ii2Type>> fields();

private:
    std::optional<std::string> statusSp_;
    std::optional<std::string> spId_;
    OptBytes uidSp_;
    std::shared_ptr<PubKeyType> sppuk_;
    OptBytes eX_;
    std::shared_ptr<PubKeyType> dhpuk2_;
    std::shared_ptr<ExtObjectType> extObject_;
    OptBytes sY_;
    OptBytes schnorrE_;
};

}  // namespace vorn
