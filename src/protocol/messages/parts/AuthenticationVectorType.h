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

// One item of an authentication vector: its index ("VPO/LocalFactor", with "##" and a secondary index
// when there is one) and its value.
class AuthenticationVectorType {
public:
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
    const std::optional<std::string>& getIndex() const { return index_; }
    void setIndex(std::optional<std::string> value) { index_ = std::move(value); }
    const OptBytes& getValue() const { return value_; }
    void setValue(OptBytes value) { value_ = std::move(value); }
    const std::optional<std::string>& getVersion() const { return version_; }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;
    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<AuthenticationVectorType>> fields();

private:
    std::optional<std::string> version_;
    std::optional<std::string> index_;
    OptBytes value_;
};

}  // namespace vorn
