#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/interfaces/SafariViewInterface.h"

namespace vorn {

// Headless: an in-app browser view that shows nothing and closes on cue
// (`userCloses`); it keeps the URLs it was asked to show. A wait blocks
// until the latest session is closed.
class ScriptedSafariView : public SafariViewInterface {
public:
    bool isSupported() override { return true; }
    void initSessionWithUrl(const std::string& url) override { initSessionWithCallback(url, nullptr); }
    void initSessionWithCallback(const std::string& url, std::function<void()> finished) override;
    std::optional<std::string> waitForResponse() override;
    void destroy() override;

    // The user closes the latest session's view.
    void userCloses();
    std::vector<std::string> shown() const;
    int destroyed() const;
    // Whether a wait is blocked (for a test that closes from another thread).
    bool isWaiting() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> shown_;
    bool open_ = false;
    int waiting_ = 0;
    int destroyed_ = 0;
    std::function<void()> finished_;
};

}  // namespace vorn
