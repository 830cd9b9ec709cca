#include "gui/CustomBrowserComponent.h"

#include "foundation/Log.h"

namespace vorn {

CustomBrowserComponent::CustomBrowserComponent(std::shared_ptr<WebHost> host, WebHost::ViewId view)
    : Component("BrowserComponent"), host_(std::move(host)), view_(std::move(view)) {
    setName("Content." + view_);
}

std::shared_ptr<WebClient> CustomBrowserComponent::getWebClient() const {
    std::lock_guard lock(mutex_);
    return webClient_;
}

void CustomBrowserComponent::setWebClient(std::shared_ptr<WebClient> client) {
    std::lock_guard lock(mutex_);
    webClient_ = std::move(client);
}

std::optional<std::string> CustomBrowserComponent::getUrl() const {
    std::lock_guard lock(mutex_);
    return url_;
}

void CustomBrowserComponent::setUrl(std::optional<std::string> url) {
    std::lock_guard lock(mutex_);
    url_ = std::move(url);
}

std::optional<std::string> CustomBrowserComponent::getTabId() const {
    std::lock_guard lock(mutex_);
    return tabId_;
}

void CustomBrowserComponent::setTabId(std::optional<std::string> tabId) {
    std::lock_guard lock(mutex_);
    tabId_ = std::move(tabId);
}

std::string CustomBrowserComponent::getTitle() const {
    if (!host_ || destroyed_.load()) {
        Log::d(TAG, "PeerComponent null");
        return std::string();
    }
    return host_->getTitle(view_).value_or(std::string());
}

std::optional<std::string> CustomBrowserComponent::getURL() const {
    if (!host_ || destroyed_.load()) {
        return std::nullopt;
    }
    return host_->getUrl(view_);
}

void CustomBrowserComponent::setURL(const std::string& url) {
    if (host_ && !destroyed_.load()) {
        host_->loadUrl(view_, url);
    }
}

void CustomBrowserComponent::setPage(const std::string& html) {
    if (host_ && !destroyed_.load()) {
        host_->loadHtml(view_, html);
    }
}

void CustomBrowserComponent::execute(const std::string& script) {
    if (host_ && !destroyed_.load()) {
        host_->executeScript(view_, script);
    }
}

void CustomBrowserComponent::setUserAgent(const std::string& userAgent) {
    if (host_ && !destroyed_.load()) {
        host_->setUserAgent(view_, userAgent);
    }
}

void CustomBrowserComponent::addWebEventListener(std::string_view event, WebHost::WebEventListener listener) {
    if (host_ && !destroyed_.load()) {
        host_->addWebEventListener(view_, event, std::move(listener));
    }
}

void CustomBrowserComponent::destroy() {
    if (host_ && !destroyed_.exchange(true)) {
        host_->removeContentView(view_);
    }
}

}  // namespace vorn
