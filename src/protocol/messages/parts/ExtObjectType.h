#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/parts/EncryptedObjectParameterType.h"
#include "protocol/messages/soap/MessageFields.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The payload for extension objects: a version and the list of encrypted object parameters.
class ExtObjectType {
public:
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
    // Created empty on first use; entries are added through it.
    std::vector<std::shared_ptr<EncryptedObjectParameterType>>& getObjectParameters() {
        return objectParameters_.has_value() ? *objectParameters_ : objectParameters_.emplace();
    }
    const std::optional<std::string>& getVersion() const { return version_; }
    // The list as read; none when the element held none and nothing was added.
    const std::optional<std::vector<std::shared_ptr<EncryptedObjectParameterType>>>& findObjectParameters() const {
        return objectParameters_;
    }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;
    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<ExtObjectType>> fields();

private:
    std::optional<std::string> version_;
    std::optional<std::vector<std::shared_ptr<EncryptedObjectParameterType>>> objectParameters_;
};

}  // namespace vorn
