#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/interfaces/NativeInterface.h"

namespace vorn {

// The system's own browser view over the application, for one URL at a
// time: opened, then waited for until the user has closed it. Only
// "http://" and "https://" are shown; any other URL shows nothing and its
// wait ends at once.
class SafariViewInterface : public NativeInterface {
public:
    static constexpr const char* NAME = "SafariViewInterface";

    // Shows the URL and returns at once; replaces an earlier session.
    virtual void initSessionWithUrl(const std::string& url) = 0;
    // The same, for a caller on the UI thread, which must not wait:
    // `finished` runs once, when the user has closed the view (at once when
    // nothing was shown).
    virtual void initSessionWithCallback(const std::string& url, std::function<void()> finished) = 0;
    // Returns when the user has closed the latest session's view; always none.
    virtual std::optional<std::string> waitForResponse() = 0;
    virtual void destroy() = 0;
};

}  // namespace vorn
