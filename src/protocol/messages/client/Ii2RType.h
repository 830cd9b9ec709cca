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
#include "protocol/messages/parts/MgmtVornType.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "ii2r": the client's second answer of an init: the new identity's uid and key, management data and
// proof.
class Ii2RType {
public:
    const std::optional<std::string>& getStatusVorn() const { return statusVorn_; }
    void setStatusVorn(std::optional<std::string> value) { statusVorn_ = std::move(value); }
    const OptBytes& getUidVorn() const { return uidVorn_; }
    void setUidVorn(OptBytes value) { uidVorn_ = std::move(value); }
    const std::shared_ptr<PubKeyType>& getUipk() const { return uipk_; }
    void setUipk(std::shared_ptr<PubKeyType> value) { uipk_ = std::move(value); }
    const std::shared_ptr<MgmtVornType>& getMgmtVorn() const { return mgmtVorn_; }
    void setMgmtVorn(std::shared_ptr<MgmtVornType> value) { mgmtVorn_ = std::move(value); }
    const std::optional<std::string>& getVornInputType() const { return vornInputType_; }
    void setVornInputType(std::optional<std::string> value) { vornInputType_ = std::move(value); }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }
    // Created empty on first use; entries are added through it.
    std::vector<std::shared_ptr<AuthenticationVectorType>>& getAuthenticationVector() {
        return authenticationVector_.has_value() ? *authenticationVector_ : authenticationVector_.emplace();
    }
    const OptBytes& getSZ() const { return sZ_; }
    void setSZ(OptBytes value) { sZ_ = std::move(value); }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;

    // The fields in wire order.
    static std::span<const MessageField<Ii2RType>> fields();

private:
    std::optional<std::string> statusVorn_;
    OptBytes uid_;
    OptBytes uidVorn_;
    std::shared_ptr<PubKeyType> uipk_;
    std::shared_ptr<MgmtVornType> mgmtVorn_;
    std::optional<std::string> vornInputType_;
    std::shared_ptr<ExtObjectType> extObject_;
    std::optional<std::vector<std::shared_ptr<AuthenticationVectorType>>> authenticationVector_;
    OptBytes sZ_;
};

}  // namespace vorn
