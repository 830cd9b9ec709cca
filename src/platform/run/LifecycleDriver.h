#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/display/Display.h"
#include "platform/run/Lifecycle.h"

namespace vorn {

// Turns the desktop's events into the lifecycle's: a launch (with an
// optional launch URL), the window hidden or minimised (background), shown
// again (foreground), a URL handed over while running, and the end
// (a signal or the window's close). Every event reaches the lifecycle on
// the dispatch thread, so its hooks and the tasks it queues keep one order.
// Termination runs the lifecycle's hook, waits for the display's worker
// threads and background queue, then asks the display to exit.
class LifecycleDriver {
public:
    LifecycleDriver(std::shared_ptr<Display> display, std::shared_ptr<Lifecycle> lifecycle);
    ~LifecycleDriver();
    LifecycleDriver(const LifecycleDriver&) = delete;
    LifecycleDriver& operator=(const LifecycleDriver&) = delete;

    // The launch URL (if any) goes to the lifecycle with the caller "AppArg",
    // and its address without the query (which holds the keys) into the
    // property "AppArg"; then launching finishes and the lifecycle's `run`
    // is queued.
    void launch(const std::optional<std::string>& url);
    void enterBackground();
    // Will enter the foreground, then became active.
    void enterForeground();
    // A URL handed over while running (its address without the query into
    // "AppArg"); answers whether the lifecycle took it.
    bool handOverUrl(const std::string& url);
    // Once; later calls do nothing.
    void terminate();
    bool isTerminated() const { return terminated_.load(); }

    // Blocks until the display was asked to exit, then waits for its threads.
    void runUntilExit();

private:
    void onEdt(const std::function<void()>& step);
    void finish();

    std::shared_ptr<Display> display_;
    std::shared_ptr<Lifecycle> lifecycle_;
    std::atomic<bool> terminated_{false};
    std::mutex finisherMutex_;
    std::thread finisher_;
};

}  // namespace vorn
