/*
 * Builds an envelope that has a header and a body from the start, so that either can be replaced
 * later by its fixed index.
 */
#include "transport/SOAPEnvelope.h"

#include <string>

#include "protocol/messages/soap/XmlNamespaces.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

SOAPEnvelope::SOAPEnvelope() : element_(std::make_unique<SOAPElement>("soapenv:Envelope")) {
    element_->setAttribute("xmlns:soapenv", std::string(XmlNamespaces::SOAP_ENVELOPE));
    element_->setAttribute("xmlns:xsd", std::string(XmlNamespaces::XML_SCHEMA));
    element_->setAttribute("xmlns:xsi", std::string(XmlNamespaces::XML_SCHEMA_INSTANCE));
    SOAPHeader header;
    SOAPBody body;
    element_->addChild(header.release());
    element_->addChild(body.release());
}

void SOAPEnvelope::setsHeader(SOAPHeader& header) { replaceElement(header.release(), 0); }

void SOAPEnvelope::setsBody(SOAPBody& body) { replaceElement(body.release(), 1); }

void SOAPEnvelope::replaceElement(std::unique_ptr<SOAPElement> element, std::size_t index) {
    // Checked before the removal: a header or body released earlier throws here and the present
    // child stays in place.
    if (!element) {
        throw NullPointerException(std::string("element already taken by an envelope"));
    }
    (void)element_->removeChildAt(index);
    // Inserted at the index just freed, so the header stays before the body.
    element_->insertChildAt(std::move(element), index);
}

}  // namespace vorn
