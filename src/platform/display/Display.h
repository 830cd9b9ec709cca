#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/run/Clock.h"
#include "platform/run/OneShotTimers.h"
#include "platform/run/Sleeper.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

class Form;
class BackgroundQueue;

// The platform's display: the event-dispatch thread (EDT) with its queue,
// and the services a phone toolkit offers around it (display properties, the
// current form, screen metrics, background tasks, named worker threads, one
// serial background queue, the screen saver and the exit request). The
// EDT itself is the implementation's; the rest is shared by every display.
// The installed display sits in `ref`.
class Display {
public:
    // An error a dispatched task raised, offered to the EDT's error handlers
    // in the order they were added until one consumes it.
    class EdtError {
    public:
        explicit EdtError(std::exception_ptr error) : error_(std::move(error)) {}
        const std::exception_ptr& error() const { return error_; }
        // The error's text ("unknown error" for one that is no std::exception).
        std::string message() const;
        void consume() { consumed_ = true; }
        bool isConsumed() const { return consumed_; }

    private:
        std::exception_ptr error_;
        bool consumed_ = false;
    };
    using EdtErrorHandler = std::function<void(EdtError&)>;

    struct Metrics {
        std::int32_t width = 1080;
        std::int32_t height = 1920;
        std::int32_t density = 30;  // the toolkit's "high" density
        bool portrait = true;
        bool tablet = false;
    };

    Display();
    virtual ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // --- the dispatch thread
    virtual bool isEdt() const = 0;
    // Runs the task on the dispatch thread and returns when it has run; on the
    // dispatch thread itself the task runs at once. An error of the task
    // reaches the caller.
    virtual void callSeriallyAndWait(std::function<void()> task) = 0;
    // Queues the task for the dispatch thread and returns at once.
    virtual void callSerially(std::function<void()> task) = 0;
    // On the dispatch thread: runs the task on a worker thread and keeps
    // serving the queue until it has ended (calls nest). Elsewhere the task
    // simply runs on the calling thread. An error of the task reaches the caller.
    virtual void invokeAndBlock(std::function<void()> task) = 0;

    void addEdtErrorHandler(EdtErrorHandler handler);

    // --- properties ("AppArg", "AppVersion", ...)
    void setProperty(std::string key, std::string value);
    std::string getProperty(std::string_view key, std::string_view defaultValue) const;
    std::optional<std::string> findProperty(std::string_view key) const;

    // --- the form on screen
    std::shared_ptr<Form> getCurrent() const;
    // The current form's name; absent without a form or for an unnamed one.
    std::optional<std::string> getCurrentFormName() const;
    // Called by `Form::show`; the form's orientation listeners hear later changes.
    void setCurrent(std::shared_ptr<Form> form);

    // --- the screen and the device
    Metrics metrics() const;
    void setMetrics(const Metrics& metrics);
    std::int32_t getDisplayWidth() const { return metrics().width; }
    std::int32_t getDisplayHeight() const { return metrics().height; }
    std::int32_t getDeviceDensity() const { return metrics().density; }
    bool isPortrait() const { return metrics().portrait; }
    bool isTablet() const { return metrics().tablet; }
    // Turns the screen; the current form's orientation listeners run on the EDT.
    void setPortrait(bool portrait);
    std::string getPlatformName() const { return "linux"; }
    // A code scanner (the image-file scanner) is always there: this system
    // never counts as the simulator. Only a test-hooks build can pretend it.
    bool hasCodeScanner() const;
#ifdef VORN_TEST_HOOKS
    void setSimulatorForTests(bool simulator);
#endif

    // --- the screen saver (kept off while a login runs)
    bool isScreenSaverDisableSupported() const { return true; }
    void setScreenSaverEnabled(bool enabled);
    bool isScreenSaverEnabled() const;

    // --- background tasks: time asked for to finish work in the background
    std::int64_t beginBackgroundTask();
    void endBackgroundTask(std::int64_t handle);
    std::vector<std::int64_t> openBackgroundTasks() const;

    // --- worker threads
    // Starts a thread of that name that ends after its task. An error of the
    // task is logged once.
    void startThread(std::string name, std::function<void()> task);
    // One serial background queue: tasks run in order on one worker.
    void scheduleBackgroundTask(std::function<void()> task);
    // Waits for every named thread and the background queue to finish their
    // work (never the calling thread itself). Not on the dispatch thread when
    // a thread may still wait for it.
    void joinThreads();
    // The name a thread started by `startThread` runs under ("" elsewhere).
    static std::string currentThreadName();

    // --- one-shot timers: the task runs once on the timers' thread after
    // the delay, measured on the injected clock (the installed one, and the
    // thread sleeper, unless a time source was set before the first timer).
    std::shared_ptr<OneShotTimers::Handle> schedule(std::int64_t delayMillis, std::function<void()> task);
    void setTimeSource(std::shared_ptr<Clock> clock, std::shared_ptr<Sleeper> sleeper);

    // --- leaving the application
    void exitApplication();
    // Leaves it as failed: the process ends with an error and says why.
    void failApplication(std::string reason);
    std::optional<std::string> getFailure() const;
    bool isExitRequested() const;
    // Blocks until `exitApplication` has been called.
    void waitForExit();

    static Installed<Display> ref;

protected:
    // Offers a task's error to the handlers; one unconsumed is logged once.
    void reportTaskError(std::exception_ptr error);
    // Drops the timers not yet due and ends their thread.
    void stopTimers();

private:
    struct NamedThread {
        std::thread thread;
        std::shared_ptr<bool> done;
    };
    void reapThreads();

    mutable std::mutex mutex_;
    std::condition_variable exitWake_;
    std::vector<EdtErrorHandler> handlers_;
    std::map<std::string, std::string, std::less<>> properties_;
    std::shared_ptr<Form> current_;
    Metrics metrics_;
    bool simulator_ = false;
    bool screenSaver_ = true;
    std::int64_t nextTask_ = 1;
    std::vector<std::int64_t> openTasks_;
    bool exit_ = false;
    std::optional<std::string> failure_;

    std::mutex threadsMutex_;
    std::vector<NamedThread> threads_;
    std::unique_ptr<BackgroundQueue> background_;

    std::mutex timersMutex_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Sleeper> sleeper_;
    std::unique_ptr<OneShotTimers> timers_;
};

}  // namespace vorn
