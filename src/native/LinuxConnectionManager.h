#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "gui/views/WebHost.h"
#include "platform/devices/ConnectionManager.h"

namespace vorn {

class HttpClient;

// The desktop's network side, over the transport's HTTP client. A route to
// the internet is an interface that is up and running besides loopback. The
// certificate check fetches the URL over a verified connection and keeps the
// leaf certificate of that very connection; it forgets the one before it
// first, and answers whether it kept one, so a plain-http URL, a failed
// connection or a server that is not trusted leave nothing. Captures run one
// at a time. A web view's handle names a view of the screens' web host (the
// content view of the tab with that index, unless told otherwise); without a
// host the web-view calls answer none and do nothing. The spinner is the
// window's activity indicator: a start shows it, a stop hides it.
class LinuxConnectionManager : public ConnectionManager {
public:
    struct Settings {
        std::function<bool()> route = &LinuxConnectionManager::hasNetworkRoute;
        std::shared_ptr<HttpClient> client;  // the shared client when none
        std::shared_ptr<WebHost> webHost;
        // The view a handle names; none for a handle that names none.
        std::function<std::optional<WebHost::ViewId>(std::int64_t)> viewOf = &LinuxConnectionManager::tabView;
        // The window's activity indicator: true shows it, false hides it.
        std::function<void(bool)> indicator;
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

    // The check above for the page the view shows.
    bool checkSslCertificate(std::int64_t webView) override;
    std::optional<std::string> getBrowserTitleWithPeer(std::int64_t webView) override;
    // The certificate of the connection that carried the view's page.
    std::optional<std::string> getSslCertificateWithPeer(std::int64_t webView) override;
    // Every view's cookies and cache, whatever the handle.
    void clearBrowserCache(std::int64_t webView) override;
    void reloadBrowser(std::int64_t webView) override;
    void startSpinner() override;
    void stopSpinner() override;

    static bool hasNetworkRoute();
    // The decimal text of a handle that is not negative.
    static std::optional<WebHost::ViewId> tabView(std::int64_t handle);

private:
    std::shared_ptr<HttpClient> client() const;
    std::optional<WebHost::ViewId> view(std::int64_t handle) const;

    Settings settings_;
    std::mutex capture_;  // one capture at a time
    std::mutex mutex_;    // the kept texts
    std::optional<std::string> cert_;
    std::optional<std::string> key_;
};

}  // namespace vorn
