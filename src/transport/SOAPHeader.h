#pragma once

#include <memory>

#include "protocol/messages/soap/SOAPElement.h"

namespace vorn {

// The empty "soapenv:Header" of a request.
class SOAPHeader {
public:
    SOAPHeader();
    // Null once the envelope has taken the element.
    SOAPElement* getSOAPHeaderElement() const { return element_.get(); }
    std::unique_ptr<SOAPElement> release() { return std::move(element_); }

private:
    std::unique_ptr<SOAPElement> element_;
};

}  // namespace vorn
