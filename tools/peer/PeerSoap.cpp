#include "PeerSoap.h"

#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/soap/SOAPRequestRoot.h"
#include "protocol/messages/soap/SOAPUtils.h"
#include "transport/SOAPMessage.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

namespace {

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The reply root as the body's operation element.
class ResponseRoot : public SOAPRequestRoot {
public:
    explicit ResponseRoot(const KELMARresponse& response) : response_(response) {}
    std::string_view operationName() const override { return "KELMARresponse"; }
    void serializeParts(SOAPElement& operation) const override { MessageFields::writeInto(response_, operation); }

private:
    const KELMARresponse& response_;
};

}  // namespace

std::shared_ptr<KELMARrequest> PeerSoap::readRequest(std::string_view envelope) {
    // The server's own caps, not the client's reply caps.
    const auto tree =
        SOAPUtils::read(envelope, SOAPUtils::DEFAULT_MAX_REPLY_BYTES, SOAPUtils::DEFAULT_MAX_REPLY_ELEMENTS).root;
    if (!tree) {
        throw IllegalArgumentException(std::string("no XML"));
    }
    for (const auto& child : tree->getChildren()) {
        if (child->isTextElement() || !endsWith(child->getTagName(), "Body")) {
            continue;
        }
        for (const auto& operation : child->getChildren()) {
            if (!operation->isTextElement() && endsWith(operation->getTagName(), "KELMARrequest")) {
                auto request = std::make_shared<KELMARrequest>();
                MessageFields::read(*request, operation.get());
                return request;
            }
        }
    }
    throw IllegalArgumentException(std::string("no request in the envelope"));
}

std::string PeerSoap::writeResponse(const KELMARresponse& response) {
    return SOAPMessage::of(ResponseRoot(response)).envelopeText();
}

}  // namespace vorn
