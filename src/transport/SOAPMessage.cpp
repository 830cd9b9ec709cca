/*
 * Assembles a request root into a message with its MIME header and envelope tree, and turns that
 * tree into text on demand.
 */
#include "transport/SOAPMessage.h"

#include "protocol/messages/soap/SOAPUtils.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

SOAPMessage SOAPMessage::of(const SOAPRequestRoot& root) {
    SOAPMessage message;
    message.setSmHeader(std::make_shared<SOAPMessageHeader>());
    message.getSmHeader()->setContentType(std::string(SOAPRequestRoot::CONTENT_TYPE));
    message.setsEnvelope(std::make_shared<SOAPEnvelope>());
    SOAPHeader header;
    message.getsEnvelope()->setsHeader(header);
    SOAPBody body(root.operationName());
    // Taken before setsBody releases the body's tree; the element itself does not move, so the
    // parts can still be added through this reference.
    SOAPElement& operation = body.getOperationElement();
    message.getsEnvelope()->setsBody(body);
    root.serializeParts(operation);
    return message;
}

std::string SOAPMessage::envelopeText() const {
    if (!envelope_) {
        throw NullPointerException(std::string("message without envelope"));
    }
    return SOAPUtils::elementToString(envelope_->getSOAPEnvelopeElement());
}

}  // namespace vorn
