#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/launch/VornApplication.h"
#include "platform/display/Display.h"
#include "platform/run/Lifecycle.h"
#include "platform/interfaces/NativeLookup.h"

namespace vorn {

// The process entry and the bridge from the platform lifecycle to the
// application: it registers the native interfaces, makes the one
// application object and turns the lifecycle events into `init` (once),
// `start`, `stop` (in a background task) and `destroy`. Its hooks run on
// the dispatch thread (the lifecycle driver delivers them there). Made as a
// shared object: the tasks it queues hold it only weakly.
class VornApplicationStub : public Lifecycle, public std::enable_shared_from_this<VornApplicationStub> {
public:
    using AppFactory = std::function<std::unique_ptr<VornApplication>()>;
    using NativeFactories = std::map<std::string, NativeLookup::Factory>;

    explicit VornApplicationStub(AppFactory factory = {});

    // The native interfaces, in the order they are registered.
    static const std::vector<std::string>& nativeInterfaceNames();
    // Registers each interface that has a factory, in that order, unless the
    // first argument is "ignoreNative".
    static void registerNatives(const std::optional<std::vector<std::string>>& args, const NativeFactories& natives);
    // The process entry: registration, the stub, the display as the
    // installed one, SIGTERM and SIGINT as termination, the launch (the
    // argument after an optional "ignoreNative" is the launch URL), then it
    // runs until the application exits. Returns the exit code.
    static int main(const std::optional<std::vector<std::string>>& args, const NativeFactories& natives,
                    std::shared_ptr<Display> display, AppFactory factory = {});

    void run() override;
    void applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidBecomeActive() override;
    void applicationWillTerminate() override;
    // Routed to the application's launch-URL keeper: true only when kept.
    bool shouldApplicationHandleURL(const std::string& url, const std::string& caller) override;

    VornApplication& app() { return *app_; }
    bool isStopped() const { return stopped_.load(); }

private:
    std::unique_ptr<VornApplication> app_;
    std::atomic<bool> initialised_{false};
    std::atomic<bool> stopped_{false};
};

}  // namespace vorn
