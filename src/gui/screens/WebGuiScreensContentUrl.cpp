// WebGuiScreens: the content views' addresses, handed to ContentAddresses; the one login of the program.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/log/Log.h"
#include "platform/run/Clock.h"

namespace vorn {

using webgui_detail::TAG;

// ---- the one login

std::shared_ptr<void> WebGuiScreens::claimLogin() {
    bool idle = false;
    if (!login_->compare_exchange_strong(idle, true)) {
        return nullptr;
    }
    return std::shared_ptr<void>(login_.get(), [slot = login_](void*) { slot->store(false); });
}

void WebGuiScreens::refuseLaunchWhileRunning(std::string_view channel) {
    Log::d(TAG, "launch refused: a login is running (" + std::string(channel) + ")");
    const bool shown = launchNoticeShown();
    noticeUntil_.store(Clock::get()->nowMillis() + NOTICE_MILLIS);
    // One new page per notice, never one per refused launch; over an open
    // question or card too, which is drawn again with the notice above it.
    if (!shown) {
        refreshResources();
    }
}

bool WebGuiScreens::launchNoticeShown() const {
    return loginRunning() && Clock::get()->nowMillis() < noticeUntil_.load();
}

// ---- content views


WebGuiAction WebGuiScreens::processContentUrl(const std::string& url) { return content_.processContentUrl(url); }

bool WebGuiScreens::processReturnUrl(const std::string& url) { return content_.processReturnUrl(url); }

std::optional<std::string> WebGuiScreens::getMyVornAddress() { return content_.getMyVornAddress(); }

std::optional<std::string> WebGuiScreens::getLastUrl() { return content_.getLastUrl(); }

bool WebGuiScreens::canUpload(const std::optional<std::string>& url) { return content_.canUpload(url); }

bool WebGuiScreens::canDownload(const std::optional<std::string>& url) { return content_.canDownload(url); }

// ---- server-pushed commands applied to content pages

bool WebGuiScreens::isFilteredUrl(const std::optional<std::string>& url) { return content_.isFilteredUrl(url); }

std::shared_ptr<ServerMethod> WebGuiScreens::getPreAauth(const std::optional<std::string>& url) {
    return content_.getPreAauth(url);
}

bool WebGuiScreens::checkRegex(const std::string& pattern, const std::string& text) {
    return content_.checkRegex(pattern, text);
}

// ---- site certificates

bool WebGuiScreens::mayRunOn(const std::optional<std::string>& page, const std::optional<std::string>& tab) {
    return content_.mayRunOn(page, tab);
}

}  // namespace vorn
