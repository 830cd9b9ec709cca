/*
 * Carries system events to the lifecycle as steps that run on the display's dispatch thread while
 * the caller waits. The way out splits by thread: finish() joins the display's threads and then
 * asks for the exit, so it runs on the caller, or on finisher_ when terminate() is called on the
 * dispatch thread itself. runUntilExit() and the destructor both collect that thread, with
 * finisherMutex_ guarding who gets it.
 */
#include "platform/run/LifecycleDriver.h"

namespace vorn {

namespace {

// What "AppArg" keeps of a URL handed over: its address without the query,
// which carries a launch text's keys and would outlive the run there.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace

LifecycleDriver::LifecycleDriver(std::shared_ptr<Display> display, std::shared_ptr<Lifecycle> lifecycle)
    : display_(std::move(display)), lifecycle_(std::move(lifecycle)) {}

LifecycleDriver::~LifecycleDriver() {
    // Holding the mutex while joining cannot block the finisher, since finish() does not take it.
    std::lock_guard lock(finisherMutex_);
    if (finisher_.joinable()) {
        finisher_.join();
    }
}

void LifecycleDriver::onEdt(const std::function<void()>& step) { display_->callSeriallyAndWait(step); }

void LifecycleDriver::launch(const std::optional<std::string>& url) {
    onEdt([&] {
        if (url) {
            display_->setProperty("AppArg", withoutQuery(*url));
            lifecycle_->shouldApplicationHandleURL(*url, "AppArg");
        }
        lifecycle_->applicationDidFinishLaunching();
        std::shared_ptr<Lifecycle> lifecycle = lifecycle_;
        // Queued, not called, so it starts after this step with its hooks has returned. The task
        // holds its own reference to the lifecycle and does not need the driver.
        display_->callSerially([lifecycle] { lifecycle->run(); });
    });
}

void LifecycleDriver::enterBackground() {
    onEdt([this] { lifecycle_->applicationDidEnterBackground(); });
}

void LifecycleDriver::enterForeground() {
    onEdt([this] {
        lifecycle_->applicationWillEnterForeground();
        lifecycle_->applicationDidBecomeActive();
    });
}

bool LifecycleDriver::handOverUrl(const std::string& url) {
    bool taken = false;
    onEdt([&] {
        display_->setProperty("AppArg", withoutQuery(url));
        taken = lifecycle_->shouldApplicationHandleURL(url, "AppArg");
    });
    return taken;
}

void LifecycleDriver::terminate() {
    // The exchange lets one caller through even when a signal and the window's close arrive
    // together.
    if (terminated_.exchange(true)) {
        return;
    }
    if (display_->isEdt()) {
        // Threads may wait for this thread: they are joined from another one.
        lifecycle_->applicationWillTerminate();
        std::lock_guard lock(finisherMutex_);
        finisher_ = std::thread([this] { finish(); });
        return;
    }
    onEdt([this] { lifecycle_->applicationWillTerminate(); });
    finish();
}

void LifecycleDriver::finish() {
    display_->joinThreads();
    display_->exitApplication();
}

void LifecycleDriver::runUntilExit() {
    display_->waitForExit();
    std::thread finisher;
    {
        std::lock_guard lock(finisherMutex_);
        // Moved out under the lock and joined outside it, so the destructor later finds nothing to
        // join.
        finisher = std::move(finisher_);
    }
    if (finisher.joinable()) {
        finisher.join();
    }
    display_->joinThreads();
}

}  // namespace vorn
