#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/run/FakeClock.h"
#include "platform/run/RecordingSleeper.h"
#include "platform/run/SleepInterrupt.h"
#include "platform/run/ThreadSleeper.h"

namespace vorn {
namespace {

TEST(RecordingSleeperTest, RecordsEveryRequestWithoutWaiting) {
    RecordingSleeper sleeper;
    sleeper.sleepMillis(100);
    sleeper.sleepMillis(0);
    sleeper.sleepMillis(1000);
    EXPECT_EQ(sleeper.requests(), (std::vector<std::int64_t>{100, 0, 1000}));
    EXPECT_EQ(sleeper.total(), 1100);
}

// Callers hold a Sleeper: the blocking sleeper's own interruptible wait must
// be the one they reach through it, or a raised interrupt would not end it.
TEST(SleepInterruptTest, ARaisedInterruptEndsEveryLaterSleepAtOnce) {
    SleepInterrupt interrupt;
    interrupt.raise();
    ThreadSleeper threadSleeper;
    Sleeper& sleeper = threadSleeper;
    // An hour each: the test finishes only because the interrupt is honoured.
    sleeper.sleepInterruptibly(3600 * 1000, interrupt);
    sleeper.sleepInterruptibly(3600 * 1000, interrupt);
    EXPECT_TRUE(interrupt.waitFor(3600 * 1000));
    EXPECT_TRUE(interrupt.waitFor(0));
}

TEST(SleepInterruptTest, RaisingFromAnotherThreadWakesASleeper) {
    SleepInterrupt interrupt;
    ThreadSleeper threadSleeper;
    Sleeper& sleeper = threadSleeper;
    std::thread raiser([&] { interrupt.raise(); });
    EXPECT_TRUE(sleeper.sleepInterruptibly(3600 * 1000, interrupt));
    raiser.join();
    EXPECT_TRUE(interrupt.isRaised());
}

// A pause makes a wake-up of its own, forwards a longer-lived one to it and
// ends it as soon as its wait is over: a raise from another thread must be
// done with the pause's wake-up by then, both when the raise ended the wait
// and when the pause stopped forwarding first. A sanitizer build shows a
// raise that still touches the ended one.
TEST(SleepInterruptTest, APauseEndedRightAfterItsWaitIsNotTouchedByARaiseUnderWay) {
    for (const bool waits : {true, false}) {
        SCOPED_TRACE(waits ? "woken by the raise" : "ended before the raise");
        SleepInterrupt run;
        for (int round = 0; round < 300; ++round) {
            auto pause = std::make_unique<SleepInterrupt>();
            run.forwardTo(*pause);
            std::thread raiser([&] { run.raise(); });
            if (waits) {
                EXPECT_TRUE(pause->waitFor(3600 * 1000));
            }
            run.stopForwarding(*pause);
            pause.reset();
            raiser.join();
            run.reset();
        }
    }
}

TEST(SleepInterruptTest, ANonPositiveWaitReturnsAtOnceWithTheState) {
    SleepInterrupt interrupt;
    EXPECT_FALSE(interrupt.waitFor(0));
    EXPECT_FALSE(interrupt.waitFor(-1));
    EXPECT_FALSE(interrupt.waitFor(INT64_MIN));
    ThreadSleeper sleeper;
    sleeper.sleepMillis(0);
    sleeper.sleepMillis(INT64_MIN);
    sleeper.sleepInterruptibly(-5, interrupt);
    interrupt.raise();
    EXPECT_TRUE(interrupt.waitFor(-1));
}

// Tests read the recorded waits after the work of several threads: none may
// be lost.
TEST(RecordingSleeperTest, KeepsEveryRequestOfConcurrentCallers) {
    RecordingSleeper sleeper;
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&sleeper, t] {
            for (int i = 0; i < 500; ++i) {
                sleeper.sleepMillis(t + 1);
            }
        });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(sleeper.requests().size(), 2000u);
    EXPECT_EQ(sleeper.total(), 500 * (1 + 2 + 3 + 4));
}

TEST(SleepInterruptTest, HeadlessSleepersRecordUnlessRaised) {
    RecordingSleeper sleeper;
    SleepInterrupt interrupt;
    Sleeper& base = sleeper;
    EXPECT_FALSE(base.sleepInterruptibly(100, interrupt));
    interrupt.raise();
    EXPECT_TRUE(base.sleepInterruptibly(200, interrupt));
    EXPECT_EQ(sleeper.requests(), (std::vector<std::int64_t>{100}));
}

TEST(FakeClockTest, AdvancingSleeperMovesTheClockByEachWait) {
    auto clock = std::make_shared<FakeClock>(1000);
    AdvancingSleeper sleeper(clock);
    sleeper.sleepMillis(100);
    sleeper.sleepMillis(0);
    sleeper.sleepMillis(-5);
    sleeper.sleepMillis(250);
    EXPECT_EQ(clock->nowMillis(), 1350);
    EXPECT_EQ(sleeper.requests(), (std::vector<std::int64_t>{100, 0, -5, 250}));
}

TEST(ClockTest, TheInstalledClockReplacesTheSteadyOne) {
    const auto steady = Clock::get();
    const std::int64_t a = steady->nowMillis();
    EXPECT_GE(steady->nowMillis(), a);
    auto fake = std::make_shared<FakeClock>(42);
    Clock::ref.set(fake);
    EXPECT_EQ(Clock::get()->nowMillis(), 42);
    Clock::ref.set(nullptr);
    EXPECT_NE(Clock::get(), fake);
}

}  // namespace
}  // namespace vorn
