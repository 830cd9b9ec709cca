#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/run/FakeClock.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/run/OneShotTimers.h"

namespace vorn {
namespace {

// Holds every interruptible sleep until the test wakes it (or the timers
// raise its interrupt); records the requested waits.
class HeldSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t) override { ADD_FAILURE() << "timers sleep interruptibly"; }
    bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) override {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(millis);
            current_ = &interrupt;
        }
        changed_.notify_all();
        const bool raised = interrupt.waitFor(3'600'000);  // returns as soon as it is raised
        std::lock_guard lock(mutex_);
        current_ = nullptr;
        return raised;
    }
    // Waits until the timers sleep for the n-th time; answers that wait.
    std::int64_t awaitSleep(std::size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return requests_.size() >= n && current_ != nullptr; });
        return requests_[n - 1];
    }
    void wake() {
        std::lock_guard lock(mutex_);
        if (current_ != nullptr) {
            current_->raise();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int64_t> requests_;
    SleepInterrupt* current_ = nullptr;
};

TEST(OneShotTimersTest, TimersRunOnceTheClockReachesThemAndCancelledOnesNever) {
    auto clock = std::make_shared<FakeClock>(1000);
    auto sleeper = std::make_shared<HeldSleeper>();
    OneShotTimers timers(clock, sleeper, nullptr);
    std::promise<std::string> early;
    std::promise<void> last;
    bool lateRan = false;
    auto late = timers.schedule(100, [&] { lateRan = true; });
    EXPECT_EQ(sleeper->awaitSleep(1), 100);
    timers.schedule(50, [&] { early.set_value("early"); });
    EXPECT_EQ(sleeper->awaitSleep(2), 50);  // re-planned for the earlier timer

    clock->advance(49);
    sleeper->wake();
    EXPECT_EQ(sleeper->awaitSleep(3), 1);  // not due yet
    clock->advance(1);
    sleeper->wake();
    EXPECT_EQ(early.get_future().get(), "early");
    EXPECT_EQ(sleeper->awaitSleep(4), 50);

    late->cancel();
    clock->advance(50);
    timers.schedule(0, [&] { last.set_value(); });  // due with the cancelled one, after it
    last.get_future().wait();
    EXPECT_FALSE(lateRan);
    EXPECT_EQ(timers.pending(), 0u);
}

TEST(OneShotTimersTest, DisplayTimersUseTheTimeSourceAndSurviveAThrowingTask) {
    auto clock = std::make_shared<FakeClock>();
    auto display = std::make_shared<HeadlessDisplay>();
    display->setTimeSource(clock, std::make_shared<AdvancingSleeper>(clock));
    std::promise<std::int64_t> ranAt;
    // Due at once, so the fake clock has not moved when the next one is planned.
    display->schedule(0, [] { throw std::runtime_error("the next timer still runs"); });
    display->schedule(100, [&] { ranAt.set_value(clock->nowMillis()); });
    EXPECT_EQ(ranAt.get_future().get(), 100);  // 100 ms of fake time, none real
    display->schedule(60'000, [] {});  // dropped when the display ends
}

}  // namespace
}  // namespace vorn
