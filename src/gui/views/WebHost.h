#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gui/views/DisplayMode.h"
#include "gui/views/WebLayout.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The web views the user interface is shown in: one control view (every
// screen and dialog; its taps come back as navigations) and one content view
// per browser tab, of which the selected one is shown under the control view.
// A web engine binding implements it; HeadlessWebHost is the one without a
// screen.
//
// Threads: every operation may be called from any thread. The host carries
// it out on its UI thread: the installed Display's dispatch thread, or a
// thread of its own when none is installed. Operations with a result wait for
// it (at once when called on the UI thread); the others only post. Never call
// a waiting operation while holding a lock that a callback takes. Every
// callback (scheme request, navigation decision, page events) runs on the UI
// thread.
class WebHost {
public:
    // A view: CONTROL_VIEW, or the content view of a tab by the tab's index
    // text (a decimal number, so never the control view's name).
    using ViewId = std::string;
    static constexpr std::string_view CONTROL_VIEW = "control";
    static constexpr std::string_view SCHEME = "vorndirective";

    // The answer to one request of the "vorndirective" scheme. A refused
    // request fails in the view as a load error; an answer without MIME type
    // has an empty body. noStore marks answers the engine must not cache.
    struct SchemeAnswer {
        bool refused = false;
        std::optional<std::string> mimeType;
        Bytes body;
        bool noStore = true;
    };
    using SchemeHandler = std::function<SchemeAnswer(const ViewId& view, const std::string& url)>;
    // One address a view is about to load. userGesture: the user started it
    // (a click or a key on the page); a load the program starts, a frame's
    // own load and a script's navigation are none. linkClicked: the engine's
    // own click on a link, by a mouse button or a key; a script's `click()`
    // is none, even inside the handler of the user's click, and so are the
    // navigations of timers that handler arms, which still carry its gesture.
    struct Navigation {
        std::string url;
        bool userGesture = false;
        bool linkClicked = false;
    };
    // Asked before the view loads an address (a load the program starts, a
    // link, a frame, a script's navigation): true lets the view load it, false
    // means the handler has dealt with it. Without a handler every load goes
    // ahead.
    using NavigationHandler = std::function<bool(const ViewId& view, const Navigation& navigation)>;
    // A load began, resp. finished (the view's address, as getUrl gives it).
    using PageHandler = std::function<void(const ViewId& view, const std::string& url)>;
    // The events a view reports to the listeners added for it: "onStart" (a
    // load began; the detail is the address), "onLoad" (a load finished; the
    // address), "onError" (a load failed; the address), "onTitle" (the page's
    // title changed; the title, empty when it has none) and "onMessage" (the
    // page posted a message; its text).
    static constexpr std::string_view ON_START = "onStart";
    static constexpr std::string_view ON_LOAD = "onLoad";
    static constexpr std::string_view ON_ERROR = "onError";
    static constexpr std::string_view ON_TITLE = "onTitle";
    static constexpr std::string_view ON_MESSAGE = "onMessage";
    using WebEventListener = std::function<void(const ViewId& view, const std::string& detail)>;
    // Why a content view could not show an address ("onError" tells that it
    // failed). A load the program or the page stopped, or one that became a
    // download, is no failure of this kind.
    enum class LoadFailure { NAME_NOT_FOUND, CONNECTION_REFUSED, UNTRUSTED_CERTIFICATE, TIMED_OUT, OTHER };
    struct LoadError {
        LoadFailure failure = LoadFailure::OTHER;
        std::string url;
        // The host the address names ("" when it names none).
        std::string host;
        // The engine's own words, for OTHER.
        std::string reason;
    };

    virtual ~WebHost() = default;

    // ---- callbacks (set before the first load)
    virtual void setSchemeHandler(SchemeHandler handler) = 0;
    virtual void setNavigationHandler(NavigationHandler handler) = 0;
    virtual void setPageStartedHandler(PageHandler handler) = 0;
    virtual void setPageLoadedHandler(PageHandler handler) = 0;

    // Listeners of one view, in the order added, after the page handlers
    // above; they go with the view. An unknown event name is never reported.
    virtual void addWebEventListener(const ViewId& view, std::string_view event, WebEventListener listener) = 0;
    // The user agent the view sends from its next load on.
    virtual void setUserAgent(const ViewId& view, const std::string& userAgent) = 0;

    // ---- loading; the control view always exists
    // The address goes through the navigation decision first. An address
    // with a login parameter (RecordedUrl: a return address with its key)
    // leaves nothing in the engine's lasting storage (cache, cookies) and
    // stays in a view's history only until the view's next load.
    virtual void loadUrl(const ViewId& view, const std::string& url) = 0;
    // The page text, with no base address.
    virtual void loadHtml(const ViewId& view, const std::string& html) = 0;

    // ---- content views, one per tab
    virtual void addContentView(const ViewId& tab) = 0;
    // Shows the tab's content view under the control view.
    virtual void selectContentView(const ViewId& tab) = 0;
    // Destroys the tab's content view: its page, listeners and engine view go.
    virtual void removeContentView(const ViewId& tab) = 0;
    // The tab whose content view is shown; none before the first is added.
    virtual std::optional<ViewId> currentContentView() = 0;

    // ---- the page a view shows
    // The address of the view's last finished load; none without one.
    virtual std::optional<std::string> getUrl(const ViewId& view) = 0;
    virtual std::optional<std::string> getTitle(const ViewId& view) = 0;
    // The DER certificate of the connection that carried the page; none for
    // a page without one.
    virtual OptBytes getCertificate(const ViewId& view) = 0;
    // The failure of the view's last load, until a load finishes or starts.
    virtual std::optional<LoadError> getLoadError(const ViewId& view) = 0;
    // Shows the page text in place of the address that failed: the view
    // stands at that address (a reload tries it again) and reports neither a
    // load nor a title of the text.
    virtual void showErrorPage(const ViewId& view, const std::string& failedUrl, const std::string& html) = 0;
    virtual void executeScript(const ViewId& view, const std::string& script) = 0;
    virtual void reload(const ViewId& view) = 0;
    // Cookies and cached data of every content view.
    virtual void clearCookiesAndCache() = 0;

    // ---- layout
    virtual void applyDisplayMode(DisplayMode mode) = 0;
    // Replaces the whole layout (the main form sizes the views itself);
    // later display modes start from it.
    virtual void setLayout(const WebLayout& layout) = 0;
    virtual WebLayout getLayout() = 0;

    // ---- an external browser view over the application (a sign-in page the
    // server wants seen outside the tabs); `closed` runs on the UI thread once
    // the user has closed it.
    virtual void openExternalView(const std::string& url, std::function<void()> closed) = 0;

    // ---- the UI thread
    virtual bool isUiThread() = 0;
    virtual void runOnUiThread(std::function<void()> task) = 0;
    // Runs the task on the UI thread and returns when it has run (at once on
    // the UI thread). An error of the task reaches the caller.
    virtual void runOnUiThreadAndWait(std::function<void()> task) = 0;
};

}  // namespace vorn
