#pragma once

#include "transport/LoginProcessor.h"

namespace vorn {

// The login processor of this client: reachability through the connection
// manager and the ping, a new SOAP sender per use.
class LoginProcessorHtml : public LoginProcessor {
public:
    explicit LoginProcessorHtml(VornCoreEnv env) : LoginProcessor(std::move(env)) {}

    bool hasVuxConnection(const std::optional<std::string>& vuxUrl) override;
    bool vuxCertificateRefused() const override { return certificateRefused_; }
    std::shared_ptr<VornSender> getVornSender(const std::string& vuxUrl) override;
    bool isSimulatorTransport() const override;
    // Posts the request's envelope through the device's interface; nothing
    // reads an answer.
    void doRequest(const KELMARrequest& request, const std::string& url) override;

private:
    bool certificateRefused_ = false;
};

}  // namespace vorn
