/*
 * Passes calls for one content view on to the host, naming the view by its id, and keeps a few
 * notes about the tab beside it. The host is held weakly, so each call first turns that into a
 * strong reference, which keeps the host alive until the call returns. Without a host, commands do
 * nothing and queries come back empty. The mutex covers the fields only and is free again before
 * the host is called, so the host may call back into this object.
 */
#include "gui/views/CustomBrowserComponent.h"

#include "foundation/log/Log.h"

namespace vorn {

CustomBrowserComponent::CustomBrowserComponent(std::shared_ptr<WebHost> host, WebHost::ViewId view)
    : Component("BrowserComponent"), host_(std::move(host)), view_(std::move(view)) {
    // Uses the member, since the parameter has been moved from. A view with id "7" is named
    // "Content.7".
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
    // Independent of what the view shows: neither this nor setURL changes the other's address.
    url_ = std::move(url);
}

bool CustomBrowserComponent::isLoaded() const {
    std::lock_guard lock(mutex_);
    return loaded_;
}

void CustomBrowserComponent::setLoaded(bool loaded) {
    std::lock_guard lock(mutex_);
    loaded_ = loaded;
}

std::optional<std::string> CustomBrowserComponent::getTabId() const {
    std::lock_guard lock(mutex_);
    return tabId_;
}

void CustomBrowserComponent::setTabId(std::optional<std::string> tabId) {
    std::lock_guard lock(mutex_);
    tabId_ = std::move(tabId);
}

std::shared_ptr<WebHost> CustomBrowserComponent::getHost() const {
    std::lock_guard lock(mutex_);
    return host_.lock();
}

std::string CustomBrowserComponent::getTitle() const {
    const auto host = getHost();
    Log::d("CustomBrowserComponent", std::string("PeerComponent ") + (host ? view_ : std::string("null")));
    if (!host) {
        return std::string();
    }
    // A host that knows no title gives the same empty text as a missing host, so callers can't
    // tell the two apart.
    return host->getTitle(view_).value_or(std::string());
}

std::optional<std::string> CustomBrowserComponent::getURL() const {
    const auto host = getHost();
    return host ? host->getUrl(view_) : std::nullopt;
}

OptBytes CustomBrowserComponent::getCertificate() const {
    const auto host = getHost();
    return host ? host->getCertificate(view_) : std::nullopt;
}

void CustomBrowserComponent::setURL(const std::string& url) {
    if (const auto host = getHost()) {
        // The recorded address and the loaded mark stay as they were; whoever follows the load
        // updates them.
        host->loadUrl(view_, url);
    }
}

void CustomBrowserComponent::execute(const std::string& script) {
    if (const auto host = getHost()) {
        host->executeScript(view_, script);
    }
}

void CustomBrowserComponent::setPage(const std::string& html) {
    if (const auto host = getHost()) {
        host->loadHtml(view_, html);
    }
}

void CustomBrowserComponent::setUserAgent(const std::string& userAgent) {
    if (const auto host = getHost()) {
        host->setUserAgent(view_, userAgent);
    }
}

void CustomBrowserComponent::addWebEventListener(std::string_view event, WebHost::WebEventListener listener) {
    if (const auto host = getHost()) {
        // Without a host the listener is dropped and not kept for later.
        host->addWebEventListener(view_, event, std::move(listener));
    }
}

// Also true when the host went away by itself, without destroy being called.
bool CustomBrowserComponent::isDestroyed() const { return !getHost(); }

void CustomBrowserComponent::destroy() {
    std::shared_ptr<WebHost> host;
    {
        std::lock_guard lock(mutex_);
        // Taken and cleared under one lock, so of several concurrent calls only one gets the host
        // and removes the view. The notes, such as the tab's key and web client, stay readable
        // afterwards.
        host = host_.lock();
        host_.reset();
    }
    if (host) {
        host->removeContentView(view_);
    }
}

}  // namespace vorn
