#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "gui/WebHost.h"
#include "platform/Component.h"

namespace vorn {

class WebClient;

// The content view of one tab, as the main form holds it: the host's view
// of the tab (by the tab's index text) with the state the form keeps per
// tab: its navigation handler, the address of its last finished page,
// whether the tab's page was loaded into it, and the owning tab's key. The
// view itself lives in the host until `destroy`.
class CustomBrowserComponent : public Component {
public:
    static constexpr const char* TAG = "CustomBrowserComponent";

    CustomBrowserComponent(std::shared_ptr<WebHost> host, WebHost::ViewId view);

    const WebHost::ViewId& getViewId() const { return view_; }
    const std::shared_ptr<WebHost>& getHost() const { return host_; }

    std::shared_ptr<WebClient> getWebClient() const;
    void setWebClient(std::shared_ptr<WebClient> client);
    // Only records the address; loads nothing.
    std::optional<std::string> getUrl() const;
    void setUrl(std::optional<std::string> url);
    bool isLoaded() const { return loaded_.load(); }
    void setLoaded(bool loaded) { loaded_.store(loaded); }
    std::optional<std::string> getTabId() const;
    void setTabId(std::optional<std::string> tabId);

    // The title of the page shown, read from the view at each call; "" when
    // the view gives none.
    std::string getTitle() const;
    // The address the view shows now (its last finished load).
    std::optional<std::string> getURL() const;
    void setURL(const std::string& url);
    void setPage(const std::string& html);
    void execute(const std::string& script);
    void setUserAgent(const std::string& userAgent);
    void addWebEventListener(std::string_view event, WebHost::WebEventListener listener);
    // Releases the view in the host; later calls do nothing.
    void destroy();
    bool isDestroyed() const { return destroyed_.load(); }

private:
    std::shared_ptr<WebHost> host_;
    const WebHost::ViewId view_;
    mutable std::mutex mutex_;
    std::shared_ptr<WebClient> webClient_;
    std::optional<std::string> url_;
    std::optional<std::string> tabId_;
    std::atomic<bool> loaded_{false};
    std::atomic<bool> destroyed_{false};
};

}  // namespace vorn
