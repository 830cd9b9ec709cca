#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "gui/views/WebHost.h"
#include "platform/display/Component.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

class WebClient;

// The content view of one tab in the host: its navigation handler, the
// address of its last finished load, whether the tab's page was loaded into
// it, and the tab's key. The title and certificate are read from the host at
// each call; once the host is gone they answer nothing. Safe to use from
// several threads. As a component it takes its place in the main form.
class CustomBrowserComponent : public Component {
public:
    CustomBrowserComponent(std::shared_ptr<WebHost> host, WebHost::ViewId view);

    std::shared_ptr<WebClient> getWebClient() const;
    void setWebClient(std::shared_ptr<WebClient> client);
    // Only records the address; loading is setURL.
    std::optional<std::string> getUrl() const;
    void setUrl(std::optional<std::string> url);
    bool isLoaded() const;
    void setLoaded(bool loaded);
    std::optional<std::string> getTabId() const;
    void setTabId(std::optional<std::string> tabId);

    // The title of the page shown; "" without one or without a view.
    std::string getTitle() const;
    // The address the view shows now, its page's DER certificate.
    std::optional<std::string> getURL() const;
    OptBytes getCertificate() const;
    // Loads the address through the view's navigation decision.
    void setURL(const std::string& url);
    void execute(const std::string& script);
    // The page text, with no base address.
    void setPage(const std::string& html);
    void setUserAgent(const std::string& userAgent);
    void addWebEventListener(std::string_view event, WebHost::WebEventListener listener);
    // Removes the view from the host; later calls do nothing.
    void destroy();
    bool isDestroyed() const;

    const WebHost::ViewId& getView() const { return view_; }
    std::shared_ptr<WebHost> getHost() const;

private:
    mutable std::mutex mutex_;
    // Not owned: the host goes with the user interface that made it.
    std::weak_ptr<WebHost> host_;
    const WebHost::ViewId view_;
    std::shared_ptr<WebClient> webClient_;
    std::optional<std::string> url_;
    bool loaded_ = false;
    std::optional<std::string> tabId_;
};

}  // namespace vorn
