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
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "sxwr": the secondary server's answer to a wait message.
class SxwrType {
public:
    void setStatusSp(std::optional<std::string> value) { statusSp_ = std::move(value); }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }
    const std::optional<std::string>& getStatusSp() const { return statusSp_; }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    // Created empty on first use; entries are added through it.
    std::vector<std::shared_ptr<AuthenticationVectorType>>& getAuthenticationVector() {
        return authenticationVector_.has_value() ? *authenticationVector_ : authenticationVector_.emplace();
    }
    const OptBytes& getSY() const { return sY_; }
    void setSY(OptBytes value) { sY_ = std::move(value); }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<SxwrType>> fields();

private:
    std::optional<std::string> statusSp_;
    std::shared_ptr<ExtObjectType> extObject_;
    std::optional<std::vector<std::shared_ptr<AuthenticationVectorType>>> authenticationVector_;
    OptBytes sY_;
};

}  // namespace vorn
