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

// "ic2": the second step of a change: the provider's new uid and key, display data and signatures
// under the old and new keys.
class Ic2Type {
public:
    void setStatusSp(std::optional<std::string> value) { statusSp_ = std::move(value); }
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    void setUidSpn(OptBytes value) { uidSpn_ = std::move(value); }
    void setSppukn(std::shared_ptr<PubKeyType> value) { sppukn_ = std::move(value); }
    void setEsppukn(OptBytes value) { esppukn_ = std::move(value); }
    void setSignItem(OptBytes value) { signItem_ = std::move(value); }
    void setDisplayNameSp(std::optional<std::string> value) { displayNameSp_ = std::move(value); }
    void setDisplayIconSp(OptBytes value) { displayIconSp_ = std::move(value); }
    void setHomeUrl(std::optional<std::string> value) { homeUrl_ = std::move(value); }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }
    void setEX(OptBytes value) { eX_ = std::move(value); }
    void setDhpuk2(std::shared_ptr<PubKeyType> value) { dhpuk2_ = std::move(value); }
    void setSY(OptBytes value) { sY_ = std::move(value); }
    void setNewSY(OptBytes value) { newSY_ = std::move(value); }
    void setSchnorrE(OptBytes value) { schnorrE_ = std::move(value); }
    void setNewSchnorrE(OptBytes value) { newSchnorrE_ = std::move(value); }
    const std::optional<std::string>& getStatusSp() const { return statusSp_; }
    const std::optional<std::string>& getSpId() const { return spId_; }
    const OptBytes& getUidSpn() const { return uidSpn_; }
    const std::shared_ptr<PubKeyType>& getSppukn() const { return sppukn_; }
    const std::optional<std::string>& getDisplayNameSp() const { return displayNameSp_; }
    const OptBytes& getDisplayIconSp() const { return displayIconSp_; }
    const std::optional<std::string>& getHomeUrl() const { return homeUrl_; }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    const OptBytes& getEX() const { return eX_; }
    const std::shared_ptr<PubKeyType>& getDhpuk2() const { return dhpuk2_; }
    const OptBytes& getSY() const { return sY_; }
    const OptBytes& getNewSY() const { return newSY_; }
    const OptBytes& getSchnorrE() const { return schnorrE_; }
    const OptBytes& getNewSchnorrE() const { return newSchnorrE_; }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Ic2Type>> fields();

private:
    std::optional<std::string> statusSp_;
    std::optional<std::string> spId_;
    OptBytes uidSpn_;
    std::shared_ptr<PubKeyType> sppukn_;
    OptBytes esppukn_;
    OptBytes signItem_;
    std::optional<std::string> displayNameSp_;
    OptBytes displayIconSp_;
    std::optional<std::string> homeUrl_;
    std::shared_ptr<ExtObjectType> extObject_;
    OptBytes eX_;
    std::shared_ptr<PubKeyType> dhpuk2_;
    OptBytes sY_;
    OptBytes newSY_;
    OptBytes schnorrE_;
    OptBytes newSchnorrE_;
};

}  // namespace vorn
