#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "LoginTestSupport.h"
#include "PageDom.h"
#include "StoreScreens.h"
#include "env/VornCoreStore.h"
#include "platform/run/Clock.h"
#include "platform/run/FakeClock.h"
#include "platform/run/SleepInterrupt.h"

namespace vorn {
namespace {

// The store's wait for another program, held at its first look until the
// test lets it go on: the waits are on a fake clock, and the test sees the
// screens while the run waits.
class GateSleeper : public Sleeper {
public:
    explicit GateSleeper(std::shared_ptr<FakeClock> clock) : clock_(std::move(clock)) {}
    void sleepMillis(std::int64_t millis) override {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        clock_->advance(millis);
    }
    void awaitWaiter() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::shared_ptr<FakeClock> clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool open_ = false;
};

// The store's wait, whose every look ends only when the wait's wake-up is
// raised (or the test lets it go): the clock moves on for a look that was
// not woken, so a wait nothing ends runs out at once on the fake clock.
class WakeSleeper : public Sleeper {
public:
    explicit WakeSleeper(std::shared_ptr<FakeClock> clock) : clock_(std::move(clock)) {}
    void sleepMillis(std::int64_t millis) override { clock_->advance(millis); }
    bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) override {
        {
            std::lock_guard lock(mutex_);
            ++looks_;
            changed_.notify_all();
        }
        interrupt.forwardTo(gate_);
        // Only a bound for a fault that would leave the run waiting for good:
        // past it, no look waits any more.
        if (!gate_.waitFor(WATCHDOG_MILLIS)) {
            gate_.raise();
        }
        interrupt.stopForwarding(gate_);
        const bool woken = interrupt.isRaised();
        if (!woken) {
            clock_->advance(millis);
        }
        std::lock_guard lock(mutex_);
        woken_ += woken ? 1 : 0;
        return woken;
    }
    void awaitWaiter() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return looks_ > 0; });
    }
    void release() { gate_.raise(); }
    int looks() const {
        std::lock_guard lock(mutex_);
        return looks_;
    }
    int woken() const {
        std::lock_guard lock(mutex_);
        return woken_;
    }

private:
    static constexpr std::int64_t WATCHDOG_MILLIS = 60000;
    std::shared_ptr<FakeClock> clock_;
    SleepInterrupt gate_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int looks_ = 0;
    int woken_ = 0;
};

// A run handed to the desktop while another program holds the store: the
// real workflow, store and login processor over the headless host, the
// other program's hold taken on the same storage.
class RunWhileAnotherProgramHoldsTheStore : public test::StoreScreens {
protected:
    RunWhileAnotherProgramHoldsTheStore() {
        VornCoreEngine::install();
        Clock::ref.set(clock);
        VornCoreStore::sleeper.set(gate);
        store->switchOn();
    }
    ~RunWhileAnotherProgramHoldsTheStore() override {
        gate->open();
        if (run.joinable()) {
            run.join();
        }
        gui->close();
        VornCoreStore::sleeper.set(nullptr);
        Clock::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
    }

    // As the desktop's login thread starts it.
    void startRun() {
        gui->screens().runPages().beginRun();
        run = std::thread([this] {
            (void)processor->startAuthentication(
                "kelmar://callback?authId=QUJD&r3Url=https%3A%2F%2Fvux.example%2FVUX%2Fservices%2FR3",
                VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA);
        });
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1000);
    std::shared_ptr<GateSleeper> gate = std::make_shared<GateSleeper>(clock);
    std::shared_ptr<test::TestLoginProcessor> processor = std::make_shared<test::TestLoginProcessor>(*env);
    std::thread run;
};

// While the run waits, the working page says for what, with the run's
// Cancel; once the other program lets the store go, the run goes on.
TEST_F(RunWhileAnotherProgramHoldsTheStore, TheWorkingPageSaysTheWaitAndTheRunGoesOnAfterIt) {
    auto other = disc->tryLock(std::string("KELMAR-VORN.dat") + std::string(VornCoreStore::LOCK_SUFFIX));
    ASSERT_NE(other, nullptr);
    user.mark();
    startRun();
    gate->awaitWaiter();
    ASSERT_TRUE(user.waitForText(res(&VornRes::get_working_store))) << user.html();
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::AUTH);
    EXPECT_NE(user.dom().byId("working-cancel"), nullptr) << user.html();
    // The server is found reachable before the store is asked for; nothing
    // more goes out while the store is held.
    const std::vector<std::string> reached{"https://vux.example/VUX/services/R3"};
    EXPECT_EQ(processor->tested, reached);
    EXPECT_TRUE(processor->sender->requests.empty()) << "nothing goes out while the store is held";

    user.mark();
    other.reset();
    gate->open();
    run.join();
    EXPECT_EQ(processor->tested, reached);
    EXPECT_TRUE(user.waitFor([this](const test::PageDom& page) {
        return page.bodyText().find(res(&VornRes::get_working_store)) == std::string::npos;
    })) << user.html();
}

// A Cancel during the wait ends the run once the wait is over, before
// anything but the connection test is sent.
TEST_F(RunWhileAnotherProgramHoldsTheStore, ACancelDuringTheWaitSendsNothing) {
    auto other = disc->tryLock(std::string("KELMAR-VORN.dat") + std::string(VornCoreStore::LOCK_SUFFIX));
    ASSERT_NE(other, nullptr);
    user.mark();
    startRun();
    gate->awaitWaiter();
    ASSERT_TRUE(user.waitForId("working-cancel")) << user.html();
    ASSERT_TRUE(user.tapId("working-cancel"));
    // The button's action runs as a task: its mark is on before the wait ends.
    while (!gui->screens().runPages().isCancelled()) {
        std::this_thread::yield();
    }
    other.reset();
    gate->open();
    run.join();
    EXPECT_EQ(processor->tested, std::vector<std::string>{"https://vux.example/VUX/services/R3"});
    EXPECT_TRUE(processor->sender->requests.empty());
}

// The working page's Cancel ends the wait for the store at once, however
// long the run would wait and while the other program still holds it: the
// run ends as cancelled, with nothing but the connection test sent and no
// word of a store in use.
TEST_F(RunWhileAnotherProgramHoldsTheStore, TheWorkingPagesCancelEndsTheWaitAtOnce) {
    const auto waker = std::make_shared<WakeSleeper>(clock);
    VornCoreStore::sleeper.set(waker);
    store->setLockWaitMillis(600000);
    auto other = disc->tryLock(std::string("KELMAR-VORN.dat") + std::string(VornCoreStore::LOCK_SUFFIX));
    ASSERT_NE(other, nullptr);
    user.mark();
    startRun();
    waker->awaitWaiter();
    ASSERT_TRUE(user.waitForId("working-cancel")) << user.html();
    ASSERT_TRUE(user.tapId("working-cancel"));
    run.join();
    waker->release();
    EXPECT_EQ(waker->looks(), 1) << "the wait went on after the Cancel";
    EXPECT_EQ(waker->woken(), 1);
    EXPECT_EQ(processor->tested, std::vector<std::string>{"https://vux.example/VUX/services/R3"});
    EXPECT_TRUE(processor->sender->requests.empty());

    user.mark();
    ASSERT_TRUE(gui->screens().endRun(Screens::RunEnd{}));
    ASSERT_TRUE(user.waitForText(res(&VornRes::get_reason_failure_not_accept_user))) << user.html();
    EXPECT_EQ(user.dom().bodyText().find(res(&VornRes::get_store_in_use)), std::string::npos)
        << user.dom().bodyText();
}

}  // namespace
}  // namespace vorn
