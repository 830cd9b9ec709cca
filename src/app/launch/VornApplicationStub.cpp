/*
 * Carries process start and lifecycle events through to one application object. `main` sets
 * everything up in order and then blocks in the driver, while `run` is also queued again on a
 * return from the background. The `stopped_` flag links the background, foreground and terminate
 * hooks: it pairs each restart with an earlier stop and keeps termination from stopping twice.
 * Slow work goes through the display's serial queue, so a hook may return before the stop or start
 * it queued has run.
 */
#include "app/launch/VornApplicationStub.h"

#include "platform/run/LifecycleDriver.h"
#include "platform/run/TerminationSignals.h"

namespace vorn {
namespace {

constexpr const char* kIgnoreNative = "ignoreNative";

// May be null, so the hooks test it before use; the returned pointer keeps the display alive
// meanwhile.
std::shared_ptr<Display> display() { return Display::ref.get(); }

}  // namespace

// An empty factory gives the plain application. A given one must not return null, since `app_` is
// used unchecked.
VornApplicationStub::VornApplicationStub(AppFactory factory)
    : app_(factory ? factory() : std::make_unique<VornApplication>()) {}

const std::vector<std::string>& VornApplicationStub::nativeInterfaceNames() {
    static const std::vector<std::string> names = {"IBluetooth",          "IRSAManager", "IDeviceManager",
                                                   "IQRNativeCalls",      "SafariViewInterface", "ITouchId",
                                                   "PhotoLibInterface",   "IConnectionManager"};
    return names;
}

void VornApplicationStub::registerNatives(const std::optional<std::vector<std::string>>& args,
                                          const NativeFactories& natives) {
    if (args && !args->empty() && args->front() == kIgnoreNative) {
        return;
    }
    // Walks the fixed list, not the map, whose order would be alphabetical. A name without a
    // usable factory is skipped, and a map entry outside the list is ignored.
    for (const std::string& name : nativeInterfaceNames()) {
        if (auto factory = natives.find(name); factory != natives.end() && factory->second) {
            NativeLookup::registerInterface(name, factory->second);
        }
    }
}

int VornApplicationStub::main(const std::optional<std::vector<std::string>>& args, const NativeFactories& natives,
                              std::shared_ptr<Display> display, AppFactory factory) {
    registerNatives(args, natives);
    Display::ref.set(display);
    auto stub = std::make_shared<VornApplicationStub>(std::move(factory));
    LifecycleDriver driver(display, stub);
    // Declared after the driver, so it is destroyed first: its callback holds the driver by
    // reference.
    TerminationSignals signals([&driver] { driver.terminate(); });
    std::optional<std::string> launchUrl;
    if (args) {
        // With "ignoreNative" and a URL, `first` is 1 and the URL is taken; with "ignoreNative"
        // alone, 1 < 1 fails and no URL is passed.
        std::size_t first = !args->empty() && args->front() == kIgnoreNative ? 1 : 0;
        if (first < args->size()) {
            launchUrl = (*args)[first];
        }
    }
    driver.launch(launchUrl);
    driver.runUntilExit();
    // The task that asked to exit may still run; the display must not end on its own thread.
    display->callSeriallyAndWait([] {});
    return 0;
}

void VornApplicationStub::run() {
    // Set ahead of `init` and `start`, so both can read the properties.
    if (auto shown = display()) {
        shown->setProperty("package_name", VORN_APP_ID);
        shown->setProperty("AppVersion", "1.0");
        shown->setProperty("AppName", "VornApplication");
        shown->setProperty("iosNewStorage", "true");
    }
    if (!initialised_.exchange(true)) {
        app_->init(this);
    }
    app_->start();
}

void VornApplicationStub::applicationDidFinishLaunching() {
    VornApplication::registerPushNotification();
    VornApplication::didFinishLaunchingWithOptions();
}

void VornApplicationStub::applicationDidEnterBackground() {
    stopped_ = true;
    if (auto shown = display()) {
        // Begun before queueing, so the background task already covers the wait in the queue. It
        // is ended even if the stub has gone by then.
        const std::int64_t task = shown->beginBackgroundTask();
        shown->callSerially([self = weak_from_this(), shown, task] {
            if (auto stub = self.lock()) {
                stub->app_->stop();
            }
            shown->endBackgroundTask(task);
        });
    }
    VornApplication::applicationDidEnterBackground();
}

void VornApplicationStub::applicationWillEnterForeground() {
    // Clearing the flag in the same step means one background entry gives at most one restart;
    // without a stop before it, nothing is queued.
    if (stopped_.exchange(false)) {
        if (auto shown = display()) {
            shown->callSerially([self = weak_from_this()] {
                if (auto stub = self.lock()) {
                    stub->run();
                }
            });
        }
    }
    // On the dispatch thread, so the hook runs before the queued start.
    VornApplication::applicationWillEnterForeground();
}

void VornApplicationStub::applicationDidBecomeActive() { VornApplication::applicationDidBecomeActive(); }

void VornApplicationStub::applicationWillTerminate() {
    // An application already stopped by going to the background is only destroyed here.
    if (!stopped_.exchange(true)) {
        app_->stop();
    }
    app_->destroy();
    VornApplication::applicationWillTerminate();
}

bool VornApplicationStub::shouldApplicationHandleURL(const std::string& url, const std::string& caller) {
    return VornApplication::shouldApplicationHandleURL(url, caller);
}

}  // namespace vorn
