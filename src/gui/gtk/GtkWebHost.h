#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gui/views/WebHost.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace vorn {

// The web views on WebKitGTK 6 and GTK 4, in one resizable window: the
// control view on top, below it a stack with the content view of each tab,
// their heights those of the layout refitted to the window's height on
// every allocation. Beside a shown content view, the small and medium
// control heights are the most the control view takes: it is no taller than
// its page says it is, and the content view starts right under it.
//
// The control view has a web context of its own, the only one where the
// "vorndirective" scheme is registered (as secure and CORS-enabled), and its
// requests are answered only for the control view. Content views and the
// external view share another context and another network session, so no
// page from outside can reach the scheme or the control view's data.
// The control view's screens are painted by the processor, the content
// views' pages as the engine sees fit.
// A load the program starts whose address carries a login parameter (a
// return address with its key) runs in a new content view on a session of
// its own that keeps everything in memory, and the next load without one in
// a new view on the lasting session again (see Impl::load): the key reaches
// neither the disk nor the history of a view that outlives its pages.
// Every navigation and new-window request of any view goes to the navigation
// handler; a new window never opens: when the handler lets its address
// through, the address loads in the view that asked for it.
//
// A page posts a message to its view's "onMessage" listeners with
// window.webkit.messageHandlers.vorn.postMessage(text).
//
// Everything runs on the GTK thread (GtkUiThread); nothing here waits on it
// from there.
class GtkWebHost : public WebHost {
public:
    struct Options {
        // The window's first size (it fits a 1280 by 800 screen) and the
        // least it can be made; the views share its height as it changes.
        std::int32_t width = 1100;
        std::int32_t height = 740;
        std::int32_t minimumWidth = 480;
        std::int32_t minimumHeight = 560;
        // Where content views keep cookies and caches; none: in memory only.
        std::optional<std::string> dataDirectory;
        // Shows the window; tests under a virtual display need it as well.
        bool showWindow = true;
        // The window's title ("Vorn" when none).
        std::optional<std::string> title;
        // A content view's load that has not finished by then fails as timed
        // out; zero: never.
        std::chrono::milliseconds loadTimeout = std::chrono::seconds(30);
        // The control view's engine process is started just before the window
        // is shown, by an empty page that no listener hears of, instead of by
        // the first page the program asks for: its start then runs while the
        // program wires itself. A page asked for meanwhile is loaded once the
        // empty one is there.
        bool startControlEngineEarly = false;
    };

    GtkWebHost();
    explicit GtkWebHost(Options options);
    ~GtkWebHost() override;
    GtkWebHost(const GtkWebHost&) = delete;
    GtkWebHost& operator=(const GtkWebHost&) = delete;

    void setSchemeHandler(SchemeHandler handler) override;
    void setNavigationHandler(NavigationHandler handler) override;
    void setPageStartedHandler(PageHandler handler) override;
    void setPageLoadedHandler(PageHandler handler) override;
    void addWebEventListener(const ViewId& view, std::string_view event, WebEventListener listener) override;
    void setUserAgent(const ViewId& view, const std::string& userAgent) override;

    void loadUrl(const ViewId& view, const std::string& url) override;
    void loadHtml(const ViewId& view, const std::string& html) override;

    void addContentView(const ViewId& tab) override;
    void selectContentView(const ViewId& tab) override;
    void removeContentView(const ViewId& tab) override;
    std::optional<ViewId> currentContentView() override;

    std::optional<std::string> getUrl(const ViewId& view) override;
    std::optional<std::string> getTitle(const ViewId& view) override;
    OptBytes getCertificate(const ViewId& view) override;
    std::optional<LoadError> getLoadError(const ViewId& view) override;
    void showErrorPage(const ViewId& view, const std::string& failedUrl, const std::string& html) override;
    void executeScript(const ViewId& view, const std::string& script) override;
    void reload(const ViewId& view) override;
    void clearCookiesAndCache() override;

    void applyDisplayMode(DisplayMode mode) override;
    void setLayout(const WebLayout& layout) override;
    WebLayout getLayout() override;

    void openExternalView(const std::string& url, std::function<void()> closed) override;

    bool isUiThread() override;
    void runOnUiThread(std::function<void()> task) override;
    void runOnUiThreadAndWait(std::function<void()> task) override;

    // ---- beyond the contract
    // Runs a script in the view and gives its result as text (none when the
    // script failed or gave undefined); waits at most `limit`. Not on the UI
    // thread.
    std::optional<std::string> evaluate(const ViewId& view, const std::string& script,
                                        std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Runs the body of an async function in the view (it may await) and
    // hands its result as text to `done` on the UI thread: none when it
    // failed or gave undefined. Any thread.
    void callAsync(const ViewId& view, const std::string& body,
                   std::function<void(std::optional<std::string>)> done);
    // Trusts one certificate (PEM) for one loopback host in the content
    // views, for a local server with a certificate of its own. Other hosts
    // are refused: everything else goes through the system's trust.
    void allowCertificateForLoopbackHost(const std::string& pem, const std::string& host);
    // Trusts the certificate authorities of a PEM file for loopback hosts in
    // the content views: a loopback page whose certificate one of them
    // issued for that very host, and which the system refuses only for its
    // unknown authority, is let through for its host. Other hosts keep the
    // system's trust.
    void trustAuthorityForLoopbackHosts(const std::string& pemFile);
    // The user closes the external view.
    void closeExternalView();
    bool externalViewOpen();
    // Top-level windows of the process (a window a page opened would add one).
    std::int32_t windowCount();
    // Saves what the view shows as a PNG file; waits at most `limit`. Not on
    // the UI thread.
    bool saveSnapshot(const ViewId& view, const std::string& pngFile,
                      std::chrono::milliseconds limit = std::chrono::seconds(30));
    // The main window, for the program to watch; on the UI thread only.
    GtkWindow* window();
    // The content views' network session (their downloads); on the UI thread only.
    WebKitNetworkSession* contentSession();
    // The memory-only session of the loads that carry a key; the same rules.
    WebKitNetworkSession* keyedSession();

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace vorn
