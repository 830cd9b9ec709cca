#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/server/ErrorMessageType.h"
#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The server's answer to a binding request, read from the whole parsed envelope.
class KELMARbindingResponse {
public:
    const std::optional<std::string>& getVersion() const { return version_; }
    const std::optional<std::string>& getReturnUri() const { return returnUri_; }
    const std::optional<std::string>& getStatusSp() const { return statusSp_; }
    const std::optional<std::string>& getReturnStatus() const { return returnStatus_; }
    const OptBytes& getEX() const { return eX_; }
    const OptBytes& getSY() const { return sY_; }
    const std::shared_ptr<ErrorMessageType>& getErrorMessage() const { return errorMessage_; }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<KELMARbindingResponse>> fields();

private:
    std::optional<std::string> version_;
    OptBytes bindingId_;
    std::optional<std::string> returnUri_;
    std::optional<std::string> statusSp_;
    std::optional<std::string> returnStatus_;
    OptBytes eX_;
    std::shared_ptr<PubKeyType> dhpuk2_;
    OptBytes sY_;
    std::shared_ptr<ErrorMessageType> errorMessage_;
};

}  // namespace vorn
