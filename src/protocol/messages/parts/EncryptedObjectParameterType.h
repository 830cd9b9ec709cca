#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/soap/MessageFields.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// One encrypted parameter of an extension object: name, value and secondary value, each as bytes.
class EncryptedObjectParameterType {
public:
    const OptBytes& getParameterName() const { return parameterName_; }
    void setParameterName(OptBytes value) { parameterName_ = std::move(value); }
    const OptBytes& getParameterValue() const { return parameterValue_; }
    void setParameterValue(OptBytes value) { parameterValue_ = std::move(value); }
    const OptBytes& getParameterSecondaryValue() const { return parameterSecondaryValue_; }
    void setParameterSecondaryValue(OptBytes value) { parameterSecondaryValue_ = std::move(value); }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;
    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<EncryptedObjectParameterType>> fields();

private:
    std::optional<std::string> version_;
    OptBytes parameterName_;
    OptBytes parameterValue_;
    OptBytes parameterSecondaryValue_;
};

}  // namespace vorn
