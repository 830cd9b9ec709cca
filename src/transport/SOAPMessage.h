#pragma once

#include <memory>
#include <string>

#include "protocol/messages/soap/SOAPRequestRoot.h"
#include "transport/SOAPEnvelope.h"
#include "transport/SOAPMessageHeader.h"

namespace vorn {

// One whole message as the transport sends it: the MIME header and the
// envelope tree.
class SOAPMessage {
public:
    // The whole message of a request or binding root, assembled in this order:
    // header with the content type, envelope, empty SOAP header, body for the
    // root's operation, then the root's parts. The root is not changed.
    static SOAPMessage of(const SOAPRequestRoot& root);

    const std::shared_ptr<SOAPEnvelope>& getsEnvelope() const { return envelope_; }
    void setsEnvelope(std::shared_ptr<SOAPEnvelope> envelope) { envelope_ = std::move(envelope); }
    const std::shared_ptr<SOAPMessageHeader>& getSmHeader() const { return header_; }
    void setSmHeader(std::shared_ptr<SOAPMessageHeader> header) { header_ = std::move(header); }

    // The envelope's XML text, to be sent as UTF-8 with nothing before or after it.
    std::string envelopeText() const;

private:
    std::shared_ptr<SOAPEnvelope> envelope_;
    std::shared_ptr<SOAPMessageHeader> header_;
};

}  // namespace vorn
