#pragma once

#include <memory>
#include <string>

#include "VornPeer.h"
#include "core/ports/VornSender.h"

namespace vorn {

// Hands each request of a client's run to a test peer through the SOAP text
// of both messages, as a server on the network would see and answer it.
class VornPeerSender : public VornSender {
public:
    explicit VornPeerSender(VornPeer& peer, std::string url = "https://peer.example/VUX/services/R3");

    std::shared_ptr<KELMARbindingResponse> doRequestVUX(const KELMARbinding& binding, const std::string& url) override;
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override;
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request, const std::string& url) override;
    std::shared_ptr<KELMARresponse> transportXML2(const KELMARrequest& request) override;
    std::shared_ptr<LocalResponseType> localTtransport(const LocalRequestType& request) override;
    void localTtransportAsync(const LocalRequestType& request) override;
    OptBytes getR3Certificate() override { return std::nullopt; }
    OptBytes getR3Certificate(const std::string& /*url*/) override { return std::nullopt; }
    bool isVORN2Ready() override { return false; }

    // The last request and answer as they went over the wire.
    const std::string& lastRequestText() const { return lastRequest_; }
    const std::string& lastResponseText() const { return lastResponse_; }

private:
    VornPeer& peer_;
    std::string lastRequest_;
    std::string lastResponse_;
};

}  // namespace vorn
