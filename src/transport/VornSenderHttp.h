#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/ports/VornSender.h"
#include "transport/ActionConnectionRequest.h"
#include "transport/HttpClient.h"

namespace vorn {

class SOAPRequest;

// The SOAP transport over HTTP and HTTPS. Every exchange posts one envelope
// and blocks until its reply is parsed; every failure reaches the caller as
// NetworkOperationException without a message (the reason goes to the log
// and to `lastFailure`). The server certificate is taken from the connection
// that carried an exchange and kept per origin (scheme, host, port), the
// first capture of an origin staying. Exchanges of one sender may run on
// several threads at once (a stop request while a wait request is pending).
class VornSenderHttp : public VornSender {
public:
    explicit VornSenderHttp(std::string vux, std::shared_ptr<HttpClient> client = nullptr);

    std::shared_ptr<KELMARbindingResponse> doRequestVUX(const KELMARbinding& binding, const std::string& url) override;
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override;
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request, const std::string& url) override;
    std::shared_ptr<KELMARresponse> transportXML2(const KELMARrequest& request) override;
    // No local channel to a second installation on this platform.
    std::shared_ptr<LocalResponseType> localTtransport(const LocalRequestType& request) override;
    void localTtransportAsync(const LocalRequestType& request) override;
    // The certificate of the sender's own server (of the first server when
    // the sender has none).
    OptBytes getR3Certificate() override;
    // Probes the URL first, then answers for its origin.
    OptBytes getR3Certificate(const std::string& url) override;
    bool isVORN2Ready() override { return false; }

    // Why the last failed exchange failed (a transport or reply reason).
    std::optional<std::string> lastFailure() const;

    // Of the most recent exchange of any sender.
    static std::int64_t getLastRoundTripMillis() { return lastRoundTripMillis_.load(); }

private:
    std::shared_ptr<KELMARresponse> exchange(const KELMARrequest& request, const std::optional<std::string>& url,
                                             const char* readFailure, const char* otherFailure, bool verbose);
    void post(SOAPRequest& request, const std::string& url);
    void extractCert(const ActionConnectionRequest& request);
    OptBytes certificateFor(const std::string& url) const;
    void noteRoundTrip(std::int64_t start);
    void failed(const SOAPRequest& request);

    std::shared_ptr<HttpClient> client_;
    mutable std::mutex mutex_;
    std::map<std::string, Bytes> certificates_;  // by origin
    std::optional<std::string> firstOrigin_;
    std::optional<std::string> lastFailure_;

    static std::atomic<std::int64_t> lastRoundTripMillis_;
};

}  // namespace vorn
