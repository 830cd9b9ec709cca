#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/run/Clock.h"
#include "platform/run/SleepInterrupt.h"
#include "platform/run/Sleeper.h"

namespace vorn {

// One-shot timers on an injected clock: each task runs once, on the timers'
// own thread, when the clock has reached its due time; tasks due together
// run in the order they were scheduled. The thread waits through the
// injected sleeper, interruptibly, and starts with the first timer. An error
// of a task goes to the error callback; the next timer still runs.
class OneShotTimers {
public:
    class Handle {
    public:
        // A cancelled timer never runs (one that is running finishes).
        void cancel() { cancelled_ = true; }
        bool isCancelled() const { return cancelled_.load(); }

    private:
        std::atomic<bool> cancelled_{false};
    };

    OneShotTimers(std::shared_ptr<Clock> clock, std::shared_ptr<Sleeper> sleeper,
                  std::function<void(std::exception_ptr)> onError);
    ~OneShotTimers();
    OneShotTimers(const OneShotTimers&) = delete;
    OneShotTimers& operator=(const OneShotTimers&) = delete;

    std::shared_ptr<Handle> schedule(std::int64_t delayMillis, std::function<void()> task);
    // Ends the thread; timers not yet due are dropped. Scheduling later starts it again.
    void stop();
    std::size_t pending() const;

private:
    struct Entry {
        std::int64_t due;
        std::uint64_t order;
        std::shared_ptr<Handle> handle;
        std::function<void()> task;
    };
    void loop();

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Sleeper> sleeper_;
    std::function<void(std::exception_ptr)> onError_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> entries_;  // by due time, then order
    std::uint64_t nextOrder_ = 0;
    std::shared_ptr<SleepInterrupt> waiting_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace vorn
