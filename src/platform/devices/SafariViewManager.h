#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/interfaces/SafariViewInterface.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

// The static manager of the in-app browser view, and the defaults without
// a device side: nothing is shown and every wait ends at once.
class SafariViewManager : public SafariViewInterface {
public:
    bool isSupported() override { return true; }
    void initSessionWithUrl(const std::string& /*url*/) override {}
    void initSessionWithCallback(const std::string& url, std::function<void()> finished) override {
        initSessionWithUrl(url);
        if (finished) {
            finished();
        }
    }
    std::optional<std::string> waitForResponse() override { return std::nullopt; }
    void destroy() override {}

    // The installed view (as it is); else the registered device side while
    // it is supported; else these defaults.
    static std::shared_ptr<SafariViewInterface> get();
    static Installed<SafariViewInterface> ref;
    // Drops the looked-up side; the next call looks up again.
    static void forgetNative();

    // The caller's order: open, wait until finished, destroy.
    static void open(const std::string& url) { get()->initSessionWithUrl(url); }
    static std::optional<std::string> waitUntilFinish() { return get()->waitForResponse(); }
    static void close() { get()->destroy(); }
};

}  // namespace vorn
