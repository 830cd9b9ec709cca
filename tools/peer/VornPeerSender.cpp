#include "VornPeerSender.h"

#include "protocol/messages/soap/SOAPUtils.h"
#include "transport/SOAPMessage.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn {

VornPeerSender::VornPeerSender(VornPeer& peer, std::string url) : VornSender(std::move(url)), peer_(peer) {}

std::shared_ptr<KELMARbindingResponse> VornPeerSender::doRequestVUX(const KELMARbinding&, const std::string&) {
    throw NetworkOperationException(std::nullopt);
}

std::shared_ptr<KELMARresponse> VornPeerSender::transportXML(const KELMARrequest& request) {
    lastRequest_ = SOAPMessage::of(request).envelopeText();
    lastResponse_ = peer_.answerText(lastRequest_);
    const auto tree = SOAPUtils::parse(lastResponse_);
    if (!tree) {
        throw NetworkOperationException(std::nullopt);
    }
    auto response = std::make_shared<KELMARresponse>();
    response->deserialize(tree.get());
    return response;
}

std::shared_ptr<KELMARresponse> VornPeerSender::transportXML(const KELMARrequest& request, const std::string&) {
    return transportXML(request);
}

std::shared_ptr<KELMARresponse> VornPeerSender::transportXML2(const KELMARrequest& request) {
    return transportXML(request);
}

std::shared_ptr<LocalResponseType> VornPeerSender::localTtransport(const LocalRequestType&) {
    throw NetworkOperationException(std::nullopt);
}

void VornPeerSender::localTtransportAsync(const LocalRequestType&) { throw NetworkOperationException(std::nullopt); }

}  // namespace vorn
