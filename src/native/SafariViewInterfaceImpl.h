#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "gui/views/WebHost.h"
#include "platform/interfaces/SafariViewInterface.h"

namespace vorn {

// The desktop's in-app browser view: the screens' web host shows the URL in
// its external view, a window of the application's own (never a program of
// the system or a shell). Only "http://" and "https://" URLs are shown;
// another is logged (redacted) and its session ends at once. A new session
// replaces the one before: the close of an older view ends nothing. The wait
// has no time limit and is refused on the host's UI thread, which must go
// on serving the view (a caller there takes the callback form).
class SafariViewInterfaceImpl : public SafariViewInterface {
public:
    using HostSource = std::function<std::shared_ptr<WebHost>()>;

    explicit SafariViewInterfaceImpl(HostSource host);

    // Whether there is a host to show the view.
    bool isSupported() override;
    void initSessionWithUrl(const std::string& url) override;
    void initSessionWithCallback(const std::string& url, std::function<void()> finished) override;
    // std::logic_error on the host's UI thread.
    std::optional<std::string> waitForResponse() override;
    // Nothing: the view stays until the user closes it.
    void destroy() override {}

    // Whether the URL is one the view may show.
    static bool isShowable(const std::string& url);

private:
    // Shared with the close callbacks, which may outlive this object.
    struct Sessions {
        std::mutex mutex;
        std::condition_variable changed;
        std::uint64_t latest = 0;
        bool open = false;
        void closed(std::uint64_t session);
    };

    HostSource host_;
    std::shared_ptr<Sessions> sessions_ = std::make_shared<Sessions>();
};

}  // namespace vorn
