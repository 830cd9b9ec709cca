#pragma once

#include <memory>

#include "protocol/messages/soap/SOAPElement.h"
#include "transport/SOAPBody.h"
#include "transport/SOAPHeader.h"

namespace vorn {

// "soapenv:Envelope" declaring the SOAP 1.2 envelope, XML Schema and XML
// Schema instance namespaces; child 0 is the header, child 1 the body.
class SOAPEnvelope {
public:
    SOAPEnvelope();

    const SOAPElement& getSOAPEnvelopeElement() const { return *element_; }
    // Put the given element in place of child 0 / child 1.
    void setsHeader(SOAPHeader& header);
    void setsBody(SOAPBody& body);

private:
    void replaceElement(std::unique_ptr<SOAPElement> element, std::size_t index);

    std::unique_ptr<SOAPElement> element_;
};

}  // namespace vorn
