#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ConnectionManager.h"

namespace vorn {

class HttpClient;

// The desktop's network side, over the transport's HTTP client. A route to
// the internet is an interface that is up and running besides loopback. The
// certificate check fetches the URL over a verified connection and keeps the
// leaf certificate of that very connection; it forgets the one before it
// first, and answers whether it kept one, so a plain-http URL, a failed
// connection or a server that is not trusted leave nothing. Captures run one
// at a time. Web views and the spinner belong to the screens, not here.
class LinuxConnectionManager : public ConnectionManager {
public:
    struct Settings {
        std::function<bool()> route = &LinuxConnectionManager::hasNetworkRoute;
        std::shared_ptr<HttpClient> client;  // the shared client when none
    };

    LinuxConnectionManager();
    explicit LinuxConnectionManager(Settings settings);

    bool reachabilityForInternetConnection() override;
    // A HEAD of the URL brought any reply.
    bool reachabilityForInternetConnectionWithHostname(const std::string& url) override;
    bool checkSslCertificateWithPage(const std::string& url) override;
    std::optional<std::string> getSslCertificate() override;
    // The kept certificate's public key: PKCS#1 for RSA, the uncompressed
    // point for an elliptic-curve key.
    std::optional<std::string> getSslCertificatePublicKey() override;
    void setBrowserBackgroundColor(bool transparent) override;

    static bool hasNetworkRoute();

private:
    std::shared_ptr<HttpClient> client() const;

    Settings settings_;
    std::mutex capture_;  // one capture at a time
    std::mutex mutex_;    // the kept texts
    std::optional<std::string> cert_;
    std::optional<std::string> key_;
};

}  // namespace vorn
