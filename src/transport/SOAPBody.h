#pragma once

#include <memory>
#include <string_view>

#include "protocol/messages/soap/SOAPElement.h"

namespace vorn {

// "soapenv:Body" with its one operation element, "ns1:" and the operation
// name ("KELMARrequest" when the name is empty), which declares "xmlns:ns1" as
// the service namespace. Parts go into the operation element.
class SOAPBody {
public:
    static constexpr std::string_view DEFAULT_OPERATION = "KELMARrequest";

    explicit SOAPBody(std::string_view operation = {});
    SOAPBody(std::string_view operation, std::string_view serviceNamespace);

    // The elements stay valid while the envelope that took them lives.
    SOAPElement& getSOAPBodyElement() const { return *body_; }
    SOAPElement& getOperationElement() const { return *operation_; }
    void addChild(std::unique_ptr<SOAPElement> child);
    std::unique_ptr<SOAPElement> release() { return std::move(owned_); }

private:
    std::unique_ptr<SOAPElement> owned_;
    SOAPElement* body_;
    SOAPElement* operation_;
};

}  // namespace vorn
