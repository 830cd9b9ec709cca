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

std::int64_t WebGuiScreens::now() const { return ContentAddresses::now(); }

bool WebGuiScreens::isContentDirective(const std::string& url) { return ContentAddresses::isContentDirective(url); }

WebGuiAction WebGuiScreens::processContentUrl(const std::string& url) { return content_.processContentUrl(url); }

bool WebGuiScreens::processReturnUrl(const std::string& url) { return content_.processReturnUrl(url); }

bool WebGuiScreens::isMyvorn() { return content_.isMyvorn(); }

std::optional<std::string> WebGuiScreens::getMyVornAddress() { return content_.getMyVornAddress(); }

std::optional<std::string> WebGuiScreens::getLastUrl() { return content_.getLastUrl(); }

bool WebGuiScreens::canUpload(const std::optional<std::string>& url) { return content_.canUpload(url); }

bool WebGuiScreens::canDownload(const std::optional<std::string>& url) { return content_.canDownload(url); }

// ---- server-pushed commands applied to content pages

void WebGuiScreens::checkServerCommands(const std::optional<std::string>& url) { content_.checkServerCommands(url); }

std::shared_ptr<ServerCommand> WebGuiScreens::getServerCommand(const VornServiceRecord& service) {
    return content_.getServerCommand(service);
}

bool WebGuiScreens::isFilteredUrl(const std::optional<std::string>& url) { return content_.isFilteredUrl(url); }

std::shared_ptr<ServerMethod> WebGuiScreens::getPreAauth(const std::optional<std::string>& url) {
    return content_.getPreAauth(url);
}

bool WebGuiScreens::isAfterPreAuth(const std::optional<std::string>& url) { return content_.isAfterPreAuth(url); }

bool WebGuiScreens::checkRegex(const std::string& pattern, const std::string& text) {
    return content_.checkRegex(pattern, text);
}

bool WebGuiScreens::checkWholeRegex(const std::string& pattern, const std::string& text) {
    return content_.checkWholeRegex(pattern, text);
}

std::optional<std::string> WebGuiScreens::getPreAuthUrl() const { return content_.getPreAuthUrl(); }

void WebGuiScreens::setPreAuthUrl(std::optional<std::string> url) { content_.setPreAuthUrl(std::move(url)); }

std::shared_ptr<ServerMethod> WebGuiScreens::getPreAuthMethod() const { return content_.getPreAuthMethod(); }

void WebGuiScreens::setPreAuthMethod(std::shared_ptr<ServerMethod> method) {
    content_.setPreAuthMethod(std::move(method));
}

// ---- site certificates

bool WebGuiScreens::checkSiteCertificate(const std::optional<std::string>& url) {
    return content_.checkSiteCertificate(url);
}

bool WebGuiScreens::checkCertificate(const std::string& url, const ServerCommand& command) {
    return content_.checkCertificate(url, command);
}

void WebGuiScreens::addAuthCertificate(const std::optional<std::string>& url,
                                       const std::optional<std::string>& certificate) {
    content_.addAuthCertificate(url, certificate);
}

void WebGuiScreens::removeAuthCertificate(const std::optional<std::string>& url) { content_.removeAuthCertificate(url); }

bool WebGuiScreens::isAuthCertificate(const std::optional<std::string>& url) { return content_.isAuthCertificate(url); }

bool WebGuiScreens::mayRunOn(const std::optional<std::string>& page, const std::optional<std::string>& tab) {
    return content_.mayRunOn(page, tab);
}

}  // namespace vorn
