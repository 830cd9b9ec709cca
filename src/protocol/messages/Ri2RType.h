#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/AuthenticationVectorType.h"
#include "protocol/messages/ExtObjectType.h"
#include "protocol/messages/MessageFields.h"
#include "protocol/messages/MgmtVornType.h"
#include "protocol/messages/PubKeyType.h"
#include "vocabulary/Bytes.h"

namespace vorn {

// "ri2r": the client's second answer of a re-init, element for element that of "ii2r".
class Ri2RType {
public:
    void setStatusVorn(std::optional<std::string> value) { statusVorn_ = std::move(value); }
    void setUidVorn(OptBytes value) { uidVorn_ = std::move(value); }
    void setUipk(std::shared_ptr<PubKeyType> value) { uipk_ = std::move(value); }
    void setMgmtVorn(std::shared_ptr<MgmtVornType> value) { mgmtVorn_ = std::move(value); }
    void setVornInputType(std::optional<std::string> value) { vornInputType_ = std::move(value); }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }
    // Created empty on first use; entries are added through it.
    std::vector<std::shared_ptr<AuthenticationVectorType>>& getAuthenticationVector() {
        return authenticationVector_.has_value() ? *authenticationVector_ : authenticationVector_.emplace();
    }
    void setSZ(OptBytes value) { sZ_ = std::move(value); }
    const std::optional<std::string>& getStatusVorn() const { return statusVorn_; }
    const OptBytes& getUidVorn() const { return uidVorn_; }
    const std::shared_ptr<PubKeyType>& getUipk() const { return uipk_; }
    const std::shared_ptr<MgmtVornType>& getMgmtVorn() const { return mgmtVorn_; }
    const std::optional<std::string>& getVornInputType() const { return vornInputType_; }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    const OptBytes& getSZ() const { return sZ_; }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;

    // The fields in wire order.
    static std::span<const MessageField<Ri2RType>> fields();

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
