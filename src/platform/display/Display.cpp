#include "platform/display/Display.h"

#include <pthread.h>

#include <algorithm>

#include "platform/run/BackgroundQueue.h"
#include "platform/display/Form.h"
#include "platform/log/LogSink.h"
#include "platform/run/ThreadSleeper.h"

namespace vorn {
namespace {

thread_local std::string threadName;

void logLine(std::string_view text) {
    if (auto sink = LogSink::ref.get()) {
        sink->print("[Display]: " + std::string(text) + "\n", LogSink::WARNING);
    }
}

std::string describe(const std::exception_ptr& error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

}  // namespace

Installed<Display> Display::ref;

std::string Display::EdtError::message() const { return describe(error_); }

Display::Display()
    : background_(std::make_unique<BackgroundQueue>([](std::exception_ptr error) {
          logLine("Error in a background task: " + describe(error));
      })) {}

Display::~Display() {
    stopTimers();
    joinThreads();
}

std::shared_ptr<OneShotTimers::Handle> Display::schedule(std::int64_t delayMillis, std::function<void()> task) {
    std::lock_guard lock(timersMutex_);
    if (!timers_) {
        timers_ = std::make_unique<OneShotTimers>(
            clock_ ? clock_ : Clock::get(), sleeper_ ? sleeper_ : std::make_shared<ThreadSleeper>(),
            [](std::exception_ptr error) { logLine("Error in a timer task: " + describe(error)); });
    }
    return timers_->schedule(delayMillis, std::move(task));
}

void Display::setTimeSource(std::shared_ptr<Clock> clock, std::shared_ptr<Sleeper> sleeper) {
    stopTimers();
    std::lock_guard lock(timersMutex_);
    clock_ = std::move(clock);
    sleeper_ = std::move(sleeper);
}

void Display::stopTimers() {
    std::unique_ptr<OneShotTimers> timers;
    {
        std::lock_guard lock(timersMutex_);
        timers = std::move(timers_);
    }
    timers.reset();  // joins its thread outside the lock: a task may schedule another
}

void Display::addEdtErrorHandler(EdtErrorHandler handler) {
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
}

void Display::reportTaskError(std::exception_ptr error) {
    std::vector<EdtErrorHandler> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers = handlers_;
    }
    EdtError event(error);
    for (const EdtErrorHandler& handler : handlers) {
        try {
            handler(event);
        } catch (...) {
            logLine("Error in an error handler: " + describe(std::current_exception()));
        }
        if (event.isConsumed()) {
            return;
        }
    }
    logLine("Error on the dispatch thread: " + event.message());
}

void Display::setProperty(std::string key, std::string value) {
    std::lock_guard lock(mutex_);
    properties_[std::move(key)] = std::move(value);
}

std::string Display::getProperty(std::string_view key, std::string_view defaultValue) const {
    return findProperty(key).value_or(std::string(defaultValue));
}

std::optional<std::string> Display::findProperty(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto found = properties_.find(key);
    if (found == properties_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::shared_ptr<Form> Display::getCurrent() const {
    std::lock_guard lock(mutex_);
    return current_;
}

std::optional<std::string> Display::getCurrentFormName() const {
    std::shared_ptr<Form> form = getCurrent();
    if (!form) {
        return std::nullopt;
    }
    return form->getName();
}

void Display::setCurrent(std::shared_ptr<Form> form) {
    std::lock_guard lock(mutex_);
    current_ = std::move(form);
}

Display::Metrics Display::metrics() const {
    std::lock_guard lock(mutex_);
    return metrics_;
}

void Display::setMetrics(const Metrics& metrics) {
    std::lock_guard lock(mutex_);
    metrics_ = metrics;
}

void Display::setPortrait(bool portrait) {
    {
        std::lock_guard lock(mutex_);
        metrics_.portrait = portrait;
    }
    callSerially([this] {
        if (std::shared_ptr<Form> form = getCurrent()) {
            form->fireOrientationChanged();
        }
    });
}

bool Display::hasCodeScanner() const {
    std::lock_guard lock(mutex_);
    return !simulator_;
}

#ifdef VORN_TEST_HOOKS
void Display::setSimulatorForTests(bool simulator) {
    std::lock_guard lock(mutex_);
    simulator_ = simulator;
}
#endif

void Display::setScreenSaverEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    screenSaver_ = enabled;
}

bool Display::isScreenSaverEnabled() const {
    std::lock_guard lock(mutex_);
    return screenSaver_;
}

std::int64_t Display::beginBackgroundTask() {
    std::lock_guard lock(mutex_);
    const std::int64_t handle = nextTask_++;
    openTasks_.push_back(handle);
    return handle;
}

void Display::endBackgroundTask(std::int64_t handle) {
    std::lock_guard lock(mutex_);
    std::erase(openTasks_, handle);
}

std::vector<std::int64_t> Display::openBackgroundTasks() const {
    std::lock_guard lock(mutex_);
    return openTasks_;
}

void Display::startThread(std::string name, std::function<void()> task) {
    auto done = std::make_shared<bool>(false);
    std::lock_guard lock(threadsMutex_);
    reapThreads();
    std::thread thread([this, name = std::move(name), task = std::move(task), done] {
        threadName = name;
        // The system keeps at most 15 characters of a thread's name.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        try {
            task();
        } catch (...) {
            logLine("Error in thread " + name + ": " + describe(std::current_exception()));
        }
        std::lock_guard finished(threadsMutex_);
        *done = true;
    });
    threads_.push_back({std::move(thread), done});
}

void Display::reapThreads() {
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (*it->done) {
            it->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
}

void Display::scheduleBackgroundTask(std::function<void()> task) { background_->schedule(std::move(task)); }

void Display::joinThreads() {
    for (;;) {
        std::vector<std::thread> waiting;
        {
            std::lock_guard lock(threadsMutex_);
            for (auto it = threads_.begin(); it != threads_.end();) {
                if (it->thread.get_id() == std::this_thread::get_id()) {
                    ++it;  // a thread cannot wait for itself
                    continue;
                }
                waiting.push_back(std::move(it->thread));
                it = threads_.erase(it);
            }
        }
        background_->join();
        if (waiting.empty()) {
            return;
        }
        for (std::thread& thread : waiting) {
            thread.join();
        }
        // threads may have started others meanwhile
    }
}

std::string Display::currentThreadName() { return threadName; }

void Display::exitApplication() {
    // Notified under the lock: a waiter may end the display as soon as it wakes.
    std::lock_guard lock(mutex_);
    exit_ = true;
    exitWake_.notify_all();
}

void Display::failApplication(std::string reason) {
    {
        std::lock_guard lock(mutex_);
        failure_ = std::move(reason);
    }
    exitApplication();
}

std::optional<std::string> Display::getFailure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

bool Display::isExitRequested() const {
    std::lock_guard lock(mutex_);
    return exit_;
}

void Display::waitForExit() {
    std::unique_lock lock(mutex_);
    exitWake_.wait(lock, [this] { return exit_; });
}

}  // namespace vorn
