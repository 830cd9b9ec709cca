#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/parts/AuthenticationVectorType.h"
#include "protocol/messages/parts/ExtObjectType.h"
#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "ic2r": the client's second answer of a change, with proofs under the present and the new keys.
class Ic2RType {
public:
    const std::optional<std::string>& getStatusVorn() const { return statusVorn_; }
    const OptBytes& getUid() const { return uid_; }
    const OptBytes& getUidVornn() const { return uidVornn_; }
    const std::shared_ptr<PubKeyType>& getUipkn() const { return uipkn_; }
    const OptBytes& getEuipkn() const { return euipkn_; }
    const OptBytes& getSignItem() const { return signItem_; }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    const OptBytes& getSZ() const { return sZ_; }
    const OptBytes& getNewSZ() const { return newSZ_; }
    void setStatusVorn(std::optional<std::string> value) { statusVorn_ = std::move(value); }
    void setUid(OptBytes value) { uid_ = std::move(value); }
    void setUidVornn(OptBytes value) { uidVornn_ = std::move(value); }
    void setUipkn(std::shared_ptr<PubKeyType> value) { uipkn_ = std::move(value); }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }
    // Created empty on first use; entries are added through it.
    std::vector<std::shared_ptr<AuthenticationVectorType>>& getAuthenticationVector() {
        return authenticationVector_.has_value() ? *authenticationVector_ : authenticationVector_.emplace();
    }
    void setSZ(OptBytes value) { sZ_ = std::move(value); }
    void setNewSZ(OptBytes value) { newSZ_ = std::move(value); }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;

    // The fields in wire order.
    static std::span<const MessageField<Ic2RType>> fields();

private:
    std::optional<std::string> statusVorn_;
    OptBytes uid_;
    OptBytes uidVornn_;
    std::shared_ptr<PubKeyType> uipkn_;
    OptBytes euipkn_;
    OptBytes signItem_;
    std::shared_ptr<ExtObjectType> extObject_;
    std::optional<std::vector<std::shared_ptr<AuthenticationVectorType>>> authenticationVector_;
    OptBytes sZ_;
    OptBytes newSZ_;
};

}  // namespace vorn
