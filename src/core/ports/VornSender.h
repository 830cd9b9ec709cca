#pragma once

#include <memory>
#include <optional>
#include <string>

#include "protocol/messages/parts/KELMARbinding.h"
#include "protocol/messages/parts/KELMARbindingResponse.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "protocol/messages/parts/LocalRequestType.h"
#include "protocol/messages/parts/LocalResponseType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The transport of protocol messages to an identity server. Every exchange
// blocks the caller until the answer is read or the exchange failed; a failure
// raises NetworkOperationException, usually without a message.
class VornSender {
public:
    explicit VornSender(std::string vux = std::string()) : vux_(std::move(vux)) {}
    virtual ~VornSender() = default;

    // The binding exchange with the binding endpoint at `url`.
    virtual std::shared_ptr<KELMARbindingResponse> doRequestVUX(const KELMARbinding& binding,
                                                                const std::string& url) = 0;
    // One request to the sender's server, or to `url`; none when nothing
    // usable came back.
    virtual std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) = 0;
    virtual std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request, const std::string& url) = 0;
    // One request to the second server.
    virtual std::shared_ptr<KELMARresponse> transportXML2(const KELMARrequest& request) = 0;
    // The direct local channel to a second installation.
    virtual std::shared_ptr<LocalResponseType> localTtransport(const LocalRequestType& request) = 0;
    virtual void localTtransportAsync(const LocalRequestType& request) = 0;
    // The server's TLS certificate (DER) seen on the last exchange with the
    // sender's server, or with `url`; none when nothing was captured.
    virtual OptBytes getR3Certificate() = 0;
    virtual OptBytes getR3Certificate(const std::string& url) = 0;
    // Whether a second installation is reachable over a local channel.
    virtual bool isVORN2Ready() = 0;

    const std::string& getVUX() const { return vux_; }
    void setVUX(std::string url) { vux_ = std::move(url); }
    const std::optional<std::string>& getVUX2() const { return vux2_; }
    void setVUX2(std::optional<std::string> url) { vux2_ = std::move(url); }
    // A key held for the caller.
    const OptBytes& getAuthKey() const { return authKey_; }
    void setAuthKey(OptBytes key) { authKey_ = std::move(key); }
    // A server address kept for the caller; no exchange reads it.
    const std::optional<std::string>& getVUXUrl() const { return vuxUrl_; }
    void setVUXUrl(std::optional<std::string> url) { vuxUrl_ = std::move(url); }

private:
    OptBytes authKey_;
    std::string vux_;
    std::optional<std::string> vux2_;
    std::optional<std::string> vuxUrl_;
};

}  // namespace vorn
