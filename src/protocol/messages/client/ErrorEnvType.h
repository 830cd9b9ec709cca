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

// The client's error element ("errorMessage"): the wire code of a return code.
class ErrorEnvType {
public:
    void setStatus(std::optional<std::string> value) { status_ = std::move(value); }
    const std::optional<std::string>& getStatus() const { return status_; }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;

    // The fields in wire order.
    static std::span<const MessageField<ErrorEnvType>> fields();

private:
    std::optional<std::string> status_;
};

}  // namespace vorn
