#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/parts/AuthenticationVectorType.h"
#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/parts/MgmtVornType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "ie2r": the client's closing answer of an erase.
class Ie2RType {
public:
    const std::optional<std::string>& getStatusVorn() const { return statusVorn_; }
    const OptBytes& getUid() const { return uid_; }
    const std::shared_ptr<MgmtVornType>& getMgmtVorn() const { return mgmtVorn_; }
    const std::optional<std::string>& getVornInputType() const { return vornInputType_; }
    const OptBytes& getSZ() const { return sZ_; }
    void setStatusVorn(std::optional<std::string> value) { statusVorn_ = std::move(value); }
    void setUid(OptBytes value) { uid_ = std::move(value); }
    void setMgmtVorn(std::shared_ptr<MgmtVornType> value) { mgmtVorn_ = std::move(value); }
    void setVornInputType(std::optional<std::string> value) { vornInputType_ = std::move(value); }
    // Created empty on first use; entries are added through it.
    std::vector<std::shared_ptr<AuthenticationVectorType>>& getAuthenticationVector() {
        return authenticationVector_.has_value() ? *authenticationVector_ : authenticationVector_.emplace();
    }
    void setSZ(OptBytes value) { sZ_ = std::move(value); }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;

    // The fields in wire order.
    static std::span<const MessageField<Ie2RType>> fields();

private:
    std::optional<std::string> statusVorn_;
    OptBytes uid_;
    std::shared_ptr<MgmtVornType> mgmtVorn_;
    std::optional<std::string> vornInputType_;
    std::optional<std::vector<std::shared_ptr<AuthenticationVectorType>>> authenticationVector_;
    OptBytes sZ_;
};

}  // namespace vorn
