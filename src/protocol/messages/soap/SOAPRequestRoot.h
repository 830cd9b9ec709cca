#pragma once

#include <string_view>

#include "protocol/messages/soap/SOAPElement.h"

namespace vorn {

// A root that the transport sends as one whole SOAP message: it names the
// operation element of the body and appends its parts to it, in its own order.
class SOAPRequestRoot {
public:
    static constexpr std::string_view CONTENT_TYPE = "application/soap+xml; charset=UTF-8";

    virtual ~SOAPRequestRoot() = default;
    virtual std::string_view operationName() const = 0;
    virtual void serializeParts(SOAPElement& operation) const = 0;
};

}  // namespace vorn
