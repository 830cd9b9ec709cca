/*
 * Plays the part of a web engine in memory: it runs loads, keeps the pages, scripts and layout
 * they leave behind, and calls the handlers and listeners an engine would call. Work on a view is
 * queued to one UI thread, so calls take effect in the order they were made, and a getter that
 * waits for that thread sees the earlier work done. The state is also under mutex_, because
 * getLoadError and waitForPageAfter read it from the caller's own thread. Handlers and listeners
 * are copied under that lock and run after it is released, so they may call the host again.
 */
#include "gui/views/HeadlessWebHost.h"

#include "gui/navigation/WebAddress.h"

#include <exception>
#include <future>

#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "gui/screens/VornDirectiveScheme.h"
#include "platform/display/Display.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {
namespace {

constexpr std::string_view TAG = "HeadlessWebHost";
constexpr std::string_view BLANK = "about:blank";

// Compares the scheme with its colon, so a longer scheme that merely begins with the same letters
// does not match. Letter case is ignored, as schemes are case-insensitive in URLs.
bool isSchemeUrl(std::string_view url) {
    const std::string prefix = std::string(WebHost::SCHEME) + ":";
    return url.size() >= prefix.size() && AsciiCase::equalsIgnoreCase(url.substr(0, prefix.size()), prefix);
}

}  // namespace

HeadlessWebHost::HeadlessWebHost(std::int32_t formHeight) : display_(Display::ref.get()), layout_(formHeight) {
    // The control view exists from the start and removeContentView refuses it, so a lookup of
    // CONTROL_VIEW succeeds for the host's whole life.
    views_.emplace(std::string(CONTROL_VIEW), View{});
    if (!display_) {
        // Started in the body, after the members are constructed, because loop() uses the queue,
        // its mutex and the stopping flag at once.
        thread_ = std::thread([this] { loop(); });
    }
}

HeadlessWebHost::~HeadlessWebHost() {
    {
        std::lock_guard lock(mutex_);
        // A task copies the handlers when it starts. Tasks still queued run before the own thread
        // ends, and with the handlers cleared here they no longer reach the objects that set them.
        handlers_ = Handlers{};
        externalClosed_ = nullptr;
    }
    if (display_) {
        // Work already posted finds no handlers; wait for what runs now.
        if (!display_->isEdt()) {
            display_->callSeriallyAndWait([] {});
        }
        return;
    }
    {
        std::lock_guard lock(queueMutex_);
        // Set under queueMutex_, so the loop cannot test the flag, miss the wake-up and then go to
        // sleep for good.
        stopping_ = true;
    }
    queueWake_.notify_all();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

// ---- the UI thread

void HeadlessWebHost::loop() {
    std::unique_lock lock(queueMutex_);
    for (;;) {
        // The wait also ends when the host is stopping, but the loop returns only on an empty
        // queue. With three tasks queued at the stop, all three still run.
        queueWake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;  // stopping, and everything queued has run
        }
        auto task = std::move(queue_.front());
        queue_.pop_front();
        // The task runs without the queue lock, since it may queue further work itself. Those
        // tasks go to the back and run after the ones already waiting.
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            // A failing task is logged and the loop goes on. An exception leaving the thread's
            // function would end the whole process.
            Log::e(TAG, std::string("task failed: ") + error.what());
        } catch (...) {
            Log::e(TAG, "task failed");
        }
        lock.lock();
    }
}

bool HeadlessWebHost::isUiThread() {
    if (display_) {
        return display_->isEdt();
    }
    return std::this_thread::get_id() == thread_.get_id();
}

// Queues the task even when called on the UI thread, so it runs after the current one and not
// inside it. On the own thread, a task that comes after the stop is dropped.
void HeadlessWebHost::runOnUiThread(std::function<void()> task) {
    if (display_) {
        display_->callSerially(std::move(task));
        return;
    }
    {
        std::lock_guard lock(queueMutex_);
        if (stopping_) {
            return;
        }
        queue_.push_back(std::move(task));
    }
    queueWake_.notify_one();
}

void HeadlessWebHost::runOnUiThreadAndWait(std::function<void()> task) {
    if (display_) {
        display_->callSeriallyAndWait(std::move(task));
        return;
    }
    // On the UI thread the task runs at once. Queued, it would wait for the very task that is
    // waiting for it.
    if (isUiThread()) {
        task();
        return;
    }
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto done = std::make_shared<std::promise<void>>();
    auto result = done->get_future();
    {
        std::lock_guard lock(queueMutex_);
        if (stopping_) {
            // The thread takes no more work, so the call returns without running the task. A
            // getter built on this then gives its initial value, such as none or 0.
            return;
        }
        queue_.push_back([task = std::move(task), done] {
            try {
                task();
                done->set_value();
            } catch (...) {
                // The exception is handed to the waiting caller, where result.get() throws it
                // again, and so it does not reach the loop's log.
                done->set_exception(std::current_exception());
            }
        });
    }
    queueWake_.notify_one();
    result.get();
}

// ---- callbacks

void HeadlessWebHost::setSchemeHandler(SchemeHandler handler) {
    // The handler setters work at once on the caller's thread and are not queued. A load that was
    // queued earlier but has not started yet already uses the new handler.
    std::lock_guard lock(mutex_);
    handlers_.scheme = std::move(handler);
}

void HeadlessWebHost::setNavigationHandler(NavigationHandler handler) {
    std::lock_guard lock(mutex_);
    handlers_.navigation = std::move(handler);
}

void HeadlessWebHost::setPageStartedHandler(PageHandler handler) {
    std::lock_guard lock(mutex_);
    handlers_.started = std::move(handler);
}

void HeadlessWebHost::setPageLoadedHandler(PageHandler handler) {
    std::lock_guard lock(mutex_);
    handlers_.loaded = std::move(handler);
}

void HeadlessWebHost::setPageSource(PageSource source) {
    std::lock_guard lock(mutex_);
    handlers_.source = std::move(source);
}

// Returns a copy, so that a handler can be called without mutex_. The mutex is not recursive, and
// a handler that asked the host for something would otherwise lock it twice.
HeadlessWebHost::Handlers HeadlessWebHost::handlers() {
    std::lock_guard lock(mutex_);
    return handlers_;
}

// The pointer is good only while mutex_ is held, as removeContentView erases the entry. That is
// why load() looks the view up again after each stretch without the lock.
HeadlessWebHost::View* HeadlessWebHost::find(const ViewId& view) {
    const auto it = views_.find(view);
    return it == views_.end() ? nullptr : &it->second;
}

// ---- loading (on the UI thread)

void HeadlessWebHost::load(const ViewId& view, const Navigation& navigation, bool decide) {
    const std::string& url = navigation.url;
    {
        std::lock_guard lock(mutex_);
        if (!find(view)) {
            Log::e(TAG, "no view " + view + " for " + LogRedact::url(url));
            return;
        }
    }
    const Handlers h = handlers();
    if (decide && h.navigation && !h.navigation(view, navigation)) {
        return;
    }
    if (!VornDirectiveScheme::mayLoad(url)) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (View* target = find(view)) {
            // Cleared once the load is let through, so a refused navigation keeps the error of the
            // load before it.
            target->loadError.reset();
        }
    }
    if (h.started) {
        h.started(view, url);
    }
    fire(view, ON_START, url);
    Page page;
    page.url = url;
    if (isSchemeUrl(url)) {
        SchemeAnswer answer = answerScheme(view, url);
        page.failed = answer.refused;
        page.mimeType = answer.mimeType;
        page.html.assign(answer.body.begin(), answer.body.end());
    } else if (h.source) {
        if (auto found = h.source(url)) {
            // The page carries the address that was asked for, whatever address the source put
            // into it.
            found->url = url;
            page = std::move(*found);
        } else {
            page.failed = true;
        }
    } else {
        page.mimeType = "text/html";
        page.html = "<html><head></head><body></body></html>";
    }
    const bool finished = !page.failed;
    // An error is kept only for a content view and only when the page names a failure. A refused
    // scheme request or a source without a page fails too, but leaves getLoadError empty.
    if (page.failed && page.failure && view != CONTROL_VIEW) {
        LoadError error;
        error.failure = *page.failure;
        error.url = url;
        error.host = WebAddress::host(url).value_or(std::string());
        std::lock_guard lock(mutex_);
        if (View* target = find(view)) {
            target->loadError = std::move(error);
        }
    }
    // The error and the page are stored before the last event fires, so a listener of ON_ERROR or
    // ON_LOAD already finds them.
    record(view, std::move(page), finished);
    if (finished && h.loaded) {
        h.loaded(view, url);
    }
    fire(view, finished ? ON_LOAD : ON_ERROR, url);
}

void HeadlessWebHost::fire(const ViewId& view, std::string_view event, const std::string& detail) {
    // The matching listeners are copied in the order they were added. One added while they run is
    // not called for this event, and one added twice is called twice.
    std::vector<WebEventListener> listeners;
    {
        std::lock_guard lock(mutex_);
        if (const View* target = find(view)) {
            for (const auto& [name, listener] : target->listeners) {
                if (name == event) {
                    listeners.push_back(listener);
                }
            }
        }
    }
    for (const auto& listener : listeners) {
        try {
            listener(view, detail);
        } catch (const std::exception& error) {
            // Caught for each listener, so one that fails does not keep the next ones from the
            // event.
            Log::e(TAG, std::string("listener failed: ") + error.what());
        }
    }
}

void HeadlessWebHost::addWebEventListener(const ViewId& view, std::string_view event, WebEventListener listener) {
    runOnUiThread([this, view, event = std::string(event), listener = std::move(listener)]() mutable {
        std::lock_guard lock(mutex_);
        if (View* target = find(view)) {
            target->listeners.emplace_back(std::move(event), std::move(listener));
        }
    });
}

void HeadlessWebHost::setUserAgent(const ViewId& view, const std::string& userAgent) {
    runOnUiThread([this, view, userAgent] {
        std::lock_guard lock(mutex_);
        if (View* target = find(view)) {
            target->userAgent = userAgent;
        }
    });
}

std::optional<std::string> HeadlessWebHost::userAgent(const ViewId& view) {
    std::optional<std::string> result;
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        if (const View* target = find(view)) {
            result = target->userAgent;
        }
    });
    return result;
}

void HeadlessWebHost::retitle(const ViewId& view, const std::string& title) {
    runOnUiThread([this, view, title] {
        {
            std::lock_guard lock(mutex_);
            View* target = find(view);
            if (!target) {
                return;
            }
            // The title goes to the newest page that did not fail, the same one currentPage()
            // gives. ON_TITLE fires even if there is no such page.
            for (auto it = target->pages.rbegin(); it != target->pages.rend(); ++it) {
                if (!it->failed) {
                    it->title = title;
                    break;
                }
            }
        }
        fire(view, ON_TITLE, title);
    });
}

void HeadlessWebHost::postMessage(const ViewId& view, const std::string& message) {
    runOnUiThread([this, view, message] { fire(view, ON_MESSAGE, message); });
}

HeadlessWebHost::SchemeAnswer HeadlessWebHost::answerScheme(const ViewId& view, const std::string& url) {
    const Handlers h = handlers();
    if (!h.scheme) {
        SchemeAnswer refused;
        refused.refused = true;
        return refused;
    }
    return h.scheme(view, url);
}

// Adds the page to the view's history and wakes waitForPageAfter. The last URL moves only on a
// finished load: after A loads and B fails there are two pages, while getUrl() and reload() still
// use A. If showErrorPage follows, currentPage() gives the error page, and getUrl() still gives A.
void HeadlessWebHost::record(const ViewId& view, Page page, bool finished) {
    {
        std::lock_guard lock(mutex_);
        View* target = find(view);
        if (!target) {
            return;
        }
        if (finished) {
            target->lastUrl = page.url;
        }
        target->pages.push_back(std::move(page));
    }
    pageShown_.notify_all();
}

std::optional<WebHost::LoadError> HeadlessWebHost::getLoadError(const ViewId& view) {
    // Reads under the lock without waiting for the UI thread, so a load still in the queue is not
    // reflected yet.
    std::lock_guard lock(mutex_);
    const View* target = find(view);
    return target ? target->loadError : std::nullopt;
}

void HeadlessWebHost::showErrorPage(const ViewId& view, const std::string& failedUrl, const std::string& html) {
    runOnUiThread([this, view, failedUrl, html] {
        Page page;
        page.url = failedUrl;
        page.html = html;
        page.mimeType = "text/html";
        page.errorPage = true;
        record(view, std::move(page), false);
    });
}

void HeadlessWebHost::loadUrl(const ViewId& view, const std::string& url) {
    runOnUiThread([this, view, url] { load(view, Navigation{url}, true); });
}

// Shows the text without asking the navigation handler. The page's address is the blank one and
// becomes the view's last URL, so a later reload() counts but loads nothing.
void HeadlessWebHost::loadHtml(const ViewId& view, const std::string& html) {
    runOnUiThread([this, view, html] {
        const Handlers h = handlers();
        Page page;
        page.url = std::string(BLANK);
        page.html = html;
        page.mimeType = "text/html";
        {
            std::lock_guard lock(mutex_);
            if (!find(view)) {
                return;
            }
        }
        if (h.started) {
            h.started(view, page.url);
        }
        fire(view, ON_START, page.url);
        record(view, std::move(page), true);
        if (h.loaded) {
            h.loaded(view, std::string(BLANK));
        }
        fire(view, ON_LOAD, std::string(BLANK));
    });
}

void HeadlessWebHost::tap(const ViewId& view, const std::string& url, bool userGesture) {
    // Both flags get the same value. navigate() is for the mixed case, where the caller sets each
    // one.
    navigate(view, Navigation{url, userGesture, userGesture});
}

void HeadlessWebHost::navigate(const ViewId& view, const Navigation& navigation) {
    runOnUiThread([this, view, navigation] { load(view, navigation, true); });
}

HeadlessWebHost::SchemeAnswer HeadlessWebHost::request(const ViewId& view, const std::string& url) {
    SchemeAnswer answer;
    runOnUiThreadAndWait([&] { answer = answerScheme(view, url); });
    return answer;
}

void HeadlessWebHost::reload(const ViewId& view) {
    runOnUiThread([this, view] {
        std::optional<std::string> url;
        {
            std::lock_guard lock(mutex_);
            View* target = find(view);
            if (!target) {
                return;
            }
            // Counted even if there is nothing to load again, so the number tells how often a
            // reload was asked for, not how many pages it brought.
            ++target->reloads;
            url = target->lastUrl;
        }
        if (url && *url != BLANK) {
            load(view, Navigation{*url}, false);
        }
    });
}

void HeadlessWebHost::executeScript(const ViewId& view, const std::string& script) {
    runOnUiThread([this, view, script] {
        std::lock_guard lock(mutex_);
        if (View* target = find(view)) {
            target->scripts.push_back(script);
        }
    });
}

void HeadlessWebHost::clearCookiesAndCache() {
    runOnUiThread([this] {
        std::lock_guard lock(mutex_);
        ++cacheClears_;
    });
}

// ---- content views

void HeadlessWebHost::addContentView(const ViewId& tab) {
    runOnUiThread([this, tab] {
        std::lock_guard lock(mutex_);
        if (tab == CONTROL_VIEW || find(tab)) {
            Log::e(TAG, "view exists: " + tab);
            return;
        }
        views_.emplace(tab, View{});
        order_.push_back(tab);
        // A new view becomes the current one without a call of selectContentView.
        current_ = tab;
    });
}

void HeadlessWebHost::selectContentView(const ViewId& tab) {
    runOnUiThread([this, tab] {
        std::lock_guard lock(mutex_);
        if (tab != CONTROL_VIEW && find(tab)) {
            current_ = tab;
        }
    });
}

void HeadlessWebHost::removeContentView(const ViewId& tab) {
    runOnUiThread([this, tab] {
        std::lock_guard lock(mutex_);
        if (tab == CONTROL_VIEW || !find(tab)) {
            return;
        }
        views_.erase(tab);
        std::erase(order_, tab);
        if (current_ == tab) {
            // No other view takes its place. There is no current view until one is added or
            // selected.
            current_.reset();
        }
    });
}

std::optional<WebHost::ViewId> HeadlessWebHost::currentContentView() {
    std::optional<ViewId> result;
    // Capturing by reference works because the call returns only after the task has run. The other
    // waiting getters rely on this too.
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        result = current_;
    });
    return result;
}

std::vector<WebHost::ViewId> HeadlessWebHost::contentViews() {
    std::vector<ViewId> result;
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        result = order_;
    });
    return result;
}

// ---- the page a view shows

std::optional<HeadlessWebHost::Page> HeadlessWebHost::currentPage(const ViewId& view) {
    std::optional<Page> result;
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        const View* target = find(view);
        if (target) {
            // Searched from the newest page back, so a failed load leaves the page before it as
            // the current one.
            for (auto it = target->pages.rbegin(); it != target->pages.rend(); ++it) {
                if (!it->failed) {
                    result = *it;
                    break;
                }
            }
        }
    });
    return result;
}

std::optional<std::string> HeadlessWebHost::getUrl(const ViewId& view) {
    std::optional<std::string> result;
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        if (const View* target = find(view)) {
            result = target->lastUrl;
        }
    });
    return result;
}

std::optional<std::string> HeadlessWebHost::getTitle(const ViewId& view) {
    const auto page = currentPage(view);
    return page ? page->title : std::nullopt;
}

OptBytes HeadlessWebHost::getCertificate(const ViewId& view) {
    const auto page = currentPage(view);
    return page ? page->certificate : std::nullopt;
}

std::vector<HeadlessWebHost::Page> HeadlessWebHost::pages(const ViewId& view) {
    std::vector<Page> result;
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        if (const View* target = find(view)) {
            result = target->pages;
        }
    });
    return result;
}

std::size_t HeadlessWebHost::pageCount(const ViewId& view) {
    std::size_t result = 0;
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        if (const View* target = find(view)) {
            result = target->pages.size();
        }
    });
    return result;
}

std::vector<std::string> HeadlessWebHost::scripts(const ViewId& view) {
    std::vector<std::string> result;
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        if (const View* target = find(view)) {
            result = target->scripts;
        }
    });
    return result;
}

std::int32_t HeadlessWebHost::reloads(const ViewId& view) {
    std::int32_t result = 0;
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        if (const View* target = find(view)) {
            result = target->reloads;
        }
    });
    return result;
}

std::int32_t HeadlessWebHost::cacheClears() {
    std::int32_t result = 0;
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        result = cacheClears_;
    });
    return result;
}

// Counts failed and error pages too, and an unknown view as 0. Take pageCount() first, act, then
// wait with that number: with seen 2 the call returns at the third page, or gives 2 when the limit
// passes. A page recorded before the wait began is not missed, as the count is tested first. Call
// it off the UI thread, which has to be free to record the page.
std::size_t HeadlessWebHost::waitForPageAfter(const ViewId& view, std::size_t seen, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    auto count = [&] {
        const View* target = find(view);
        return target ? target->pages.size() : 0;
    };
    pageShown_.wait_for(lock, limit, [&] { return count() > seen; });
    return count();
}

// ---- layout and the external view

void HeadlessWebHost::applyDisplayMode(DisplayMode mode) {
    runOnUiThread([this, mode] {
        std::lock_guard lock(mutex_);
        layout_.apply(mode);
    });
}

void HeadlessWebHost::setLayout(const WebLayout& layout) {
    runOnUiThread([this, layout] {
        std::lock_guard lock(mutex_);
        layout_ = layout;
    });
}

WebLayout HeadlessWebHost::getLayout() {
    WebLayout result;
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        result = layout_;
    });
    return result;
}

void HeadlessWebHost::openExternalView(const std::string& url, std::function<void()> closed) {
    runOnUiThread([this, url, closed = std::move(closed)]() mutable {
        std::lock_guard lock(mutex_);
        externalUrl_ = url;
        externalClosed_ = std::move(closed);
    });
}

std::optional<std::string> HeadlessWebHost::externalViewUrl() {
    std::optional<std::string> result;
    runOnUiThreadAndWait([&] {
        std::lock_guard lock(mutex_);
        result = externalUrl_;
    });
    return result;
}

void HeadlessWebHost::closeExternalView() {
    runOnUiThread([this] {
        std::function<void()> closed;
        {
            std::lock_guard lock(mutex_);
            externalUrl_.reset();
            // Taken out under the lock and called after it, so the callback may open another view.
            // The member is set to null as well, because a moved-from function has no defined
            // content, and so a second close calls nothing.
            closed = std::move(externalClosed_);
            externalClosed_ = nullptr;
        }
        if (closed) {
            closed();
        }
    });
}

}  // namespace vorn
