#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/interfaces/NativeInterface.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

// The device's view of the network and of its web views: whether there is a
// route to the internet, a check that keeps the leaf certificate a server
// showed, and the title, certificate, cache and reload of a web view named by
// its handle. Certificates are standard Base64 of the DER form, padded, on
// one line.
class ConnectionManager : public NativeInterface {
public:
    static constexpr const char* NAME = "IConnectionManager";

    bool isSupported() override { return true; }
    virtual bool reachabilityForInternetConnection() = 0;
    // Whether a server answers the URL at all (any status).
    virtual bool reachabilityForInternetConnectionWithHostname(const std::string& /*url*/) { return false; }
    // The check below for the page a web view shows.
    virtual bool checkSslCertificate(std::int64_t /*webView*/) { return false; }
    virtual std::optional<std::string> getBrowserTitleWithPeer(std::int64_t /*webView*/) { return std::nullopt; }
    // The certificate of the last page the web view loaded over https.
    virtual std::optional<std::string> getSslCertificateWithPeer(std::int64_t /*webView*/) { return std::nullopt; }
    // Opens a connection to the URL and keeps the server's leaf certificate,
    // replacing the one of an earlier check; false for an unusable URL or
    // when there is no way to check.
    virtual bool checkSslCertificateWithPage(const std::string& url) = 0;
    // The certificate the last check kept.
    virtual std::optional<std::string> getSslCertificate() = 0;
    // Base64 of the kept certificate's public key.
    virtual std::optional<std::string> getSslCertificatePublicKey() { return std::nullopt; }
    // Every web view's stored data, whatever the handle.
    virtual void clearBrowserCache(std::int64_t /*webView*/) {}
    virtual void reloadBrowser(std::int64_t /*webView*/) {}
    // False: the next web view made is black, every later one clear (later
    // calls are ignored until then); true: new web views are clear.
    virtual void setBrowserBackgroundColor(bool /*transparent*/) {}
    // The activity indicator: a start shows it, a stop hides it.
    virtual void startSpinner() {}
    virtual void stopSpinner() {}

    // The installed manager (as it is); else the registered device side
    // while it is supported; else no device side: no route is reported, no
    // certificate checked, every text none and every other call does nothing.
    static std::shared_ptr<ConnectionManager> get();
    static Installed<ConnectionManager> ref;
    // Drops the looked-up side; the next call looks up again.
    static void forgetNative();
};

}  // namespace vorn
