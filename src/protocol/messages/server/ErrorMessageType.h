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

// The server's error element ("errorMessage"): its status, a return status and a return name.
class ErrorMessageType {
public:
    const std::optional<std::string>& getStatusVux() const { return statusVux_; }
    const std::optional<std::string>& getReturnStatus() const { return returnStatus_; }
    const std::optional<std::string>& getVornReturnName() const { return vornReturnName_; }
    void setStatusVux(std::optional<std::string> value) { statusVux_ = std::move(value); }
    void setReturnStatus(std::optional<std::string> value) { returnStatus_ = std::move(value); }
    void setVornReturnName(std::optional<std::string> value) { vornReturnName_ = std::move(value); }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<ErrorMessageType>> fields();

private:
    std::optional<std::string> statusVux_;
    std::optional<std::string> returnStatus_;
    std::optional<std::string> vornReturnName_;
};

}  // namespace vorn
