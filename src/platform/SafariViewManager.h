#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/NativeInterface.h"
#include "vocabulary/Installed.h"

namespace vorn {

// The system's in-app browser session for one URL: opened, waited for until
// it hands back the URL it was closed with, then destroyed.
class SafariViewManager : public NativeInterface {
public:
    static constexpr const char* NAME = "SafariViewInterface";

    bool isSupported() override { return true; }
    virtual void initSessionWithUrl(const std::string& /*url*/) {}
    // The URL the session ended with; none when it ended without one.
    virtual std::optional<std::string> waitForResponse() { return std::nullopt; }
    virtual void destroy() {}

    // The installed manager (as it is); else the registered device side
    // while it is supported; else none of these does anything.
    static std::shared_ptr<SafariViewManager> get();
    static Installed<SafariViewManager> ref;
    // Drops the looked-up side; the next call looks up again.
    static void forgetNative();
};

}  // namespace vorn
