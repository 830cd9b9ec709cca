#pragma once

#include "platform/devices/ConnectionManager.h"

namespace vorn {

// No device network monitor: reachability is a setting (a route by default);
// there is no certificate check and no web view.
class HeadlessConnectionManager : public ConnectionManager {
public:
    explicit HeadlessConnectionManager(bool reachable = true) : reachable_(reachable) {}

    bool reachabilityForInternetConnection() override { return reachable_; }
    bool checkSslCertificateWithPage(const std::string& /*url*/) override { return false; }
    std::optional<std::string> getSslCertificate() override { return std::nullopt; }

private:
    bool reachable_;
};

}  // namespace vorn
