/*
 * Checks the sleepers, the interrupt that cuts a sleep short, and the clocks. Recording sleepers
 * keep the requested waits in a list, so the tests compare numbers instead of measuring time.
 * ThreadSleeper really waits, and its tests would take an hour if a raised interrupt went
 * unnoticed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/FakeClock.h"
#include "platform/RecordingSleeper.h"
#include "platform/SleepInterrupt.h"
#include "platform/ThreadSleeper.h"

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

TEST(SleepInterruptTest, ARaisedInterruptEndsEveryLaterSleepAtOnce) {
    SleepInterrupt interrupt;
    interrupt.raise();
    ThreadSleeper sleeper;
    // An hour each: the test finishes only because the interrupt is honoured.
    sleeper.sleepInterruptibly(3600 * 1000, interrupt);
    // The interrupt stays raised after it ended the first sleep; if a sleep used it up, this one
    // would last the hour.
    sleeper.sleepInterruptibly(3600 * 1000, interrupt);
    EXPECT_TRUE(interrupt.waitFor(3600 * 1000));
}

TEST(SleepInterruptTest, RaisingFromAnotherThreadWakesASleeper) {
    SleepInterrupt interrupt;
    ThreadSleeper sleeper;
    // The raise may land before the sleep begins or during it. Both orders must give true, so the
    // test needs no synchronisation.
    std::thread raiser([&] { interrupt.raise(); });
    EXPECT_TRUE(sleeper.sleepInterruptibly(3600 * 1000, interrupt));
    raiser.join();
    EXPECT_TRUE(interrupt.isRaised());
}

TEST(SleepInterruptTest, HeadlessSleepersRecordUnlessRaised) {
    RecordingSleeper sleeper;
    SleepInterrupt interrupt;
    Sleeper& base = sleeper;
    EXPECT_FALSE(base.sleepInterruptibly(100, interrupt));
    interrupt.raise();
    EXPECT_TRUE(base.sleepInterruptibly(200, interrupt));
    // Only 100 is listed: the 200 was asked for after the raise and was never recorded as a wait.
    EXPECT_EQ(sleeper.requests(), (std::vector<std::int64_t>{100}));
}

TEST(FakeClockTest, AdvancingSleeperMovesTheClockByEachWait) {
    auto clock = std::make_shared<FakeClock>(1000);
    AdvancingSleeper sleeper(clock);
    sleeper.sleepMillis(100);
    sleeper.sleepMillis(0);
    sleeper.sleepMillis(-5);
    sleeper.sleepMillis(250);
    // 1000 + 100 + 0 + 250 = 1350: the -5 is recorded as asked but does not turn the clock back.
    EXPECT_EQ(clock->nowMillis(), 1350);
    EXPECT_EQ(sleeper.requests(), (std::vector<std::int64_t>{100, 0, -5, 250}));
}

TEST(ClockTest, TheInstalledClockReplacesTheSteadyOne) {
    const auto steady = Clock::get();
    const std::int64_t a = steady->nowMillis();
    // Two reads can fall in the same millisecond, so equal values must pass.
    EXPECT_GE(steady->nowMillis(), a);
    auto fake = std::make_shared<FakeClock>(42);
    Clock::ref.set(fake);
    EXPECT_EQ(Clock::get()->nowMillis(), 42);
    Clock::ref.set(nullptr);
    EXPECT_NE(Clock::get(), fake);
}

}  // namespace
}  // namespace vorn
