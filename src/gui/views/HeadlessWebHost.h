#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui/views/WebHost.h"

namespace vorn {

class Display;

// The web views without an engine or a screen. Scheme requests are answered
// by the scheme handler, every other address by the page source (no network:
// an empty page unless a test gives one). Every page a view shows is
// recorded. A tap hands a link to the navigation decision, as an engine does
// for a click, and loads it when the decision lets it through.
//
// The UI thread is the dispatch thread of the Display installed when the host
// is made; without one the host runs a thread of its own, joined when it goes.
class HeadlessWebHost : public WebHost {
public:
    struct Page {
        std::string url;
        std::string html;
        std::optional<std::string> mimeType;
        std::optional<std::string> title;
        OptBytes certificate;
        // The load failed (a refused scheme request, no page at the address).
        bool failed = false;
        // Why, for a content view (a source's failed page may say); a failed
        // load without one is no failure of the network (a refused request).
        std::optional<LoadFailure> failure;
        // Shown in place of a failed address (showErrorPage).
        bool errorPage = false;
    };
    // The page at an address that is not the scheme's; none: the load fails.
    using PageSource = std::function<std::optional<Page>(const std::string& url)>;

    explicit HeadlessWebHost(std::int32_t formHeight = 1920);
    ~HeadlessWebHost() override;
    HeadlessWebHost(const HeadlessWebHost&) = delete;
    HeadlessWebHost& operator=(const HeadlessWebHost&) = delete;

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

    // ---- what an engine or a user does
    // A click on a link in the view: a navigation the user started; without
    // userGesture one the page made itself (a frame's load, a script's
    // navigation).
    void tap(const ViewId& view, const std::string& url, bool userGesture = true);
    // Any navigation as an engine would ask about it (a script's click in the
    // handler of the user's click: a gesture, but no link the user clicked).
    void navigate(const ViewId& view, const Navigation& navigation);
    // A request of the scheme, as the view's engine makes it for a page's
    // asset; answered on the UI thread.
    SchemeAnswer request(const ViewId& view, const std::string& url);
    void setPageSource(PageSource source);
    // The user closes the external view: its closed callback runs.
    void closeExternalView();
    std::optional<std::string> externalViewUrl();
    // The page the view shows takes a new title (the view's "onTitle").
    void retitle(const ViewId& view, const std::string& title);
    // The page of the view posts a message (the view's "onMessage").
    void postMessage(const ViewId& view, const std::string& message);
    // The user agent set for the view; none when none was set.
    std::optional<std::string> userAgent(const ViewId& view);

    // ---- records (each waits for the UI thread's earlier work)
    std::optional<Page> currentPage(const ViewId& view);
    std::vector<Page> pages(const ViewId& view);
    std::size_t pageCount(const ViewId& view);
    std::vector<std::string> scripts(const ViewId& view);
    std::int32_t reloads(const ViewId& view);
    std::int32_t cacheClears();
    // The content views in the order they were added.
    std::vector<ViewId> contentViews();
    // Waits until the view has shown more than `seen` pages, at most `limit`
    // (an event, not a pause); the count then.
    std::size_t waitForPageAfter(const ViewId& view, std::size_t seen,
                                 std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    struct View {
        std::vector<Page> pages;
        std::optional<std::string> lastUrl;  // of the last finished load
        std::optional<LoadError> loadError;   // of the last load, when it failed
        std::vector<std::string> scripts;
        std::int32_t reloads = 0;
        std::optional<std::string> userAgent;
        std::vector<std::pair<std::string, WebEventListener>> listeners;
    };
    struct Handlers {
        SchemeHandler scheme;
        NavigationHandler navigation;
        PageHandler started;
        PageHandler loaded;
        PageSource source;
    };

    // On the UI thread.
    void load(const ViewId& view, const Navigation& navigation, bool decide);
    SchemeAnswer answerScheme(const ViewId& view, const std::string& url);
    void record(const ViewId& view, Page page, bool finished);
    // Runs the view's listeners of the event (on the UI thread).
    void fire(const ViewId& view, std::string_view event, const std::string& detail);
    Handlers handlers();
    View* find(const ViewId& view);  // under mutex_

    void loop();

    std::shared_ptr<Display> display_;

    std::mutex mutex_;
    std::condition_variable pageShown_;
    Handlers handlers_;
    std::map<ViewId, View> views_;
    std::vector<ViewId> order_;
    std::optional<ViewId> current_;
    WebLayout layout_;
    std::int32_t cacheClears_ = 0;
    std::optional<std::string> externalUrl_;
    std::function<void()> externalClosed_;

    // The own UI thread, when no Display is installed.
    std::mutex queueMutex_;
    std::condition_variable queueWake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vorn
