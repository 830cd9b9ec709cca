#pragma once

#include <memory>
#include <optional>
#include <string>

#include "vocabulary/Installed.h"

namespace vorn {

// The device's view of the network: whether it has a route to the internet,
// and a certificate check that keeps the leaf certificate a server showed.
class ConnectionManager {
public:
    virtual ~ConnectionManager() = default;

    virtual bool reachabilityForInternetConnection() = 0;
    // Opens a connection to the URL and keeps the server's leaf certificate,
    // replacing the one of an earlier check; false for an unusable URL or
    // when there is no way to check.
    virtual bool checkSslCertificateWithPage(const std::string& url) = 0;
    // Base64 (no line breaks) of the DER certificate the last check kept.
    virtual std::optional<std::string> getSslCertificate() = 0;

    // The installed manager. With none installed there is no device side:
    // no route is reported and no certificate checked.
    static std::shared_ptr<ConnectionManager> get();
    static Installed<ConnectionManager> ref;
};

}  // namespace vorn
