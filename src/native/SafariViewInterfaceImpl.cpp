/*
 * Opens web URLs in the host's external view and tracks whether the newest one is still open. Each
 * start takes the next session number under the mutex; the view's close callback brings that
 * number back, and only the latest one clears the open flag. A waiter sleeps on the condition
 * variable until that flag is false.
 */
#include "native/SafariViewInterfaceImpl.h"

#include <stdexcept>

#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {
namespace {

constexpr std::string_view TAG = "SafariViewInterfaceImpl";

bool startsIgnoringCase(const std::string& text, std::string_view prefix) {
    return text.size() > prefix.size() && AsciiCase::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

SafariViewInterfaceImpl::SafariViewInterfaceImpl(HostSource host) : host_(std::move(host)) {}

bool SafariViewInterfaceImpl::isSupported() { return host_ && host_() != nullptr; }

bool SafariViewInterfaceImpl::isShowable(const std::string& url) {
    return startsIgnoringCase(url, "http://") || startsIgnoringCase(url, "https://");
}

void SafariViewInterfaceImpl::initSessionWithUrl(const std::string& url) { initSessionWithCallback(url, nullptr); }

void SafariViewInterfaceImpl::initSessionWithCallback(const std::string& url, std::function<void()> finished) {
    const auto host = host_ ? host_() : nullptr;
    std::uint64_t session = 0;
    {
        // Set before the view opens, so a close reported at once already finds its own session.
        std::lock_guard lock(sessions_->mutex);
        session = ++sessions_->latest;
        sessions_->open = host && isShowable(url);
    }
    sessions_->changed.notify_all();
    if (!host || !isShowable(url)) {
        Log::e(TAG, "Not shown: " + LogRedact::url(url));
        if (finished) {
            finished();
        }
        return;
    }
    // A weak pointer lets a late close skip the bookkeeping once this object is gone; `finished`
    // still runs.
    std::weak_ptr<Sessions> sessions = sessions_;
    host->openExternalView(url, [sessions, session, finished = std::move(finished)] {
        if (const auto held = sessions.lock()) {
            held->closed(session);
        }
        if (finished) {
            finished();
        }
    });
}

void SafariViewInterfaceImpl::Sessions::closed(std::uint64_t session) {
    {
        std::lock_guard lock(mutex);
        // With view 1 replaced by view 2, the close of 1 finds latest == 2 and leaves the flag
        // set.
        if (session != latest) {
            return;  // an older view
        }
        open = false;
    }
    changed.notify_all();
}

std::optional<std::string> SafariViewInterfaceImpl::waitForResponse() {
    const auto host = host_ ? host_() : nullptr;
    if (host && host->isUiThread()) {
        Log::e(TAG, "waitForResponse refused on the UI thread");
        throw std::logic_error("waitForResponse would block the UI thread that serves the view");
    }
    std::unique_lock lock(sessions_->mutex);
    // Returns at once when no session was started, as the flag begins false.
    sessions_->changed.wait(lock, [this] { return !sessions_->open; });
    return std::nullopt;
}

}  // namespace vorn
