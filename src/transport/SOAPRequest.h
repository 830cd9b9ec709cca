#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "protocol/messages/soap/SOAPElement.h"
#include "transport/ActionConnectionRequest.h"
#include "transport/SOAPMessage.h"
#include "transport/SOAPMessageHeader.h"

namespace vorn {

// One SOAP message posted to a server and its parsed reply. A reply counts
// only when it is a 2xx answer of a SOAP or XML content type (or none) whose
// root element is an Envelope; anything else (an HTML error page included)
// leaves the request empty, with the reason logged.
class SOAPRequest : public ActionConnectionRequest {
public:
    explicit SOAPRequest(SOAPMessage message);

    // The envelope's text, sent as UTF-8.
    std::string getRequestMessage() const;
    const SOAPMessage& getMessage() const { return message_; }

    bool isEmpty() const { return bodyXML_ == nullptr; }
    const SOAPElement* getBodyXML() const { return bodyXML_.get(); }
    // Parses the text and keeps its root; throws when it is no envelope.
    void setXML(std::string_view xml);

protected:
    std::string buildRequestBody() override;
    void readResponse(const HttpReply& reply) override;

private:
    void handleMessageHeader(const SOAPMessageHeader& header);

    SOAPMessage message_;
    std::unique_ptr<SOAPElement> bodyXML_;
};

}  // namespace vorn
