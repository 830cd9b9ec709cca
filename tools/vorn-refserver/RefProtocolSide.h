#pragma once

#include <optional>
#include <string>

#include "protocol/messages/SOAPElement.h"

namespace vorn {

// What answers the protocol's requests ("KELMARrequest") behind the
// reference server. The server calls it under its one lock.
class RefProtocolSide {
public:
    virtual ~RefProtocolSide() = default;
    // The reply envelope's text for a request envelope; none answers 500.
    virtual std::optional<std::string> answer(const SOAPElement& envelope) = 0;
};

}  // namespace vorn
