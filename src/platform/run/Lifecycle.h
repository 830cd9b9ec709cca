#pragma once

#include <string>

namespace vorn {

// The application's side of the platform lifecycle: `run` when the display
// is ready and again on every return to the foreground (on the dispatch
// thread), and one hook per system event.
class Lifecycle {
public:
    virtual ~Lifecycle() = default;

    virtual void run() = 0;
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}
    // A URL the system hands over (at launch with the caller "AppArg");
    // answers whether it was taken.
    virtual bool shouldApplicationHandleURL(const std::string& url, const std::string& caller) {
        (void)url;
        (void)caller;
        return true;
    }
};

}  // namespace vorn
