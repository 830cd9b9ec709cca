#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../platform/Latch.h"
#include "AppFixture.h"
#include "app/forms/LoginRunner.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/views/WebGuiViews.h"

namespace vorn {
namespace {

using test::AppFixture;

std::shared_ptr<SecretText> launchText(std::string_view text) { return std::make_shared<SecretText>(text); }

// A runner whose logins wait at a gate, over the web interface on a headless
// host: what a login thread holds while its run goes, and what it leaves.
class LoginRunnerTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        host = std::make_shared<HeadlessWebHost>(1000);
        gui = std::make_shared<WebGuiViews>(test::Bundle());
        gui->setHost(host);
        VornApplication::setWebGui(gui);
    }
    void TearDown() override {
        gate()->open();
        runner.reset();
        gui->setHost(nullptr);
        gui.reset();
        flush();
        host.reset();
        AppFixture::TearDown();
    }

    // What the login threads saw: the launch text and the thread's name.
    struct Seen {
        std::string text;
        std::string thread;
        bool slotHeld = false;
    };
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex);
        return runs;
    }
    // The gate the logins that start from now on wait at.
    std::shared_ptr<Latch> gate() {
        std::lock_guard lock(mutex);
        return gate_;
    }
    void newGate() {
        std::lock_guard lock(mutex);
        gate_ = std::make_shared<Latch>();
    }
    std::size_t lines(const std::string& start) {
        std::size_t n = 0;
        for (const auto& line : logged(LoginRunner::TAG)) {
            n += line.rfind(start, 0) == 0 ? 1 : 0;
        }
        return n;
    }
    std::size_t refused(const std::string& channel) {
        std::size_t n = 0;
        for (const auto& line : sink->lines()) {
            n += line.text.find("launch refused: a login is running (" + channel + ")") != std::string::npos ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<HeadlessWebHost> host;
    std::shared_ptr<WebGuiViews> gui;
    std::mutex mutex;
    std::shared_ptr<Latch> gate_ = std::make_shared<Latch>();
    std::vector<Seen> runs;
    std::unique_ptr<LoginRunner> runner = std::make_unique<LoginRunner>([this](std::string_view url, bool) {
        std::shared_ptr<Latch> waiting;
        {
            std::lock_guard lock(mutex);
            runs.push_back({std::string(url), Display::currentThreadName(), gui->screens().loginRunning()});
            waiting = gate_;
        }
        waiting->wait();
        if (url.find("fails") != std::string_view::npos) {
            throw std::runtime_error("the run broke");
        }
    });
};

// While a login runs its thread holds the one slot: a launch by either
// channel starts nothing, its text is wiped at once and the screens say why.
// When the run has ended the slot is free before the login counts as ended.
TEST_F(LoginRunnerTest, ALaunchWhileALoginRunsStartsNothingAndTheSlotIsFreeWhenItEnds) {
    auto first = launchText("kelmar://callback?authId=QUJD&authKey=S2V5");
    ASSERT_TRUE(runner->start(first, false));
    // Counted before its line, which shows no key.
    EXPECT_EQ(runner->running(), 1);
    EXPECT_EQ(lines("#processLogin"), 1u);
    EXPECT_TRUE(gui->screens().loginRunning());

    struct Row {
        bool qr;
        const char* channel;
    };
    for (const Row row : {Row{true, "scanned"}, Row{false, "handed over"}}) {
        auto next = launchText("kelmar://callback?authId=QkNE");
        EXPECT_FALSE(runner->start(next, row.qr)) << row.channel;
        EXPECT_TRUE(next->empty()) << row.channel;
        EXPECT_EQ(refused(row.channel), 1u);
    }
    EXPECT_TRUE(gui->screens().launchNoticeShown());
    EXPECT_EQ(runner->running(), 1);
    EXPECT_EQ(lines("#processLogin"), 1u);
    EXPECT_FALSE(first->empty()) << "wiped while its run goes";

    gate()->open();
    runner->join();
    EXPECT_EQ(runner->running(), 0);
    EXPECT_FALSE(gui->screens().loginRunning());
    EXPECT_TRUE(first->empty());
    const auto runsSeen = seen();
    ASSERT_EQ(runsSeen.size(), 1u);
    EXPECT_EQ(runsSeen[0].text, "kelmar://callback?authId=QUJD&authKey=S2V5");
    EXPECT_EQ(runsSeen[0].thread, "Login");
    EXPECT_TRUE(runsSeen[0].slotHeld);
    for (const auto& line : sink->lines()) {
        EXPECT_EQ(line.text.find("S2V5"), std::string::npos) << line.text;
    }

    // The slot serves the next launch.
    ASSERT_TRUE(runner->start(launchText("kelmar://callback?authId=Q0RF"), true));
    runner->join();
    EXPECT_EQ(seen().size(), 2u);
}

// However the run ends, its text is wiped, the slot is given back and the
// login counts as ended: a run that throws ends as one that returns.
TEST_F(LoginRunnerTest, ARunThatFailsEndsItsLoginAsOneThatReturns) {
    gate()->open();
    for (const char* launch : {"kelmar://callback?authId=QUJD", "kelmar://callback?authId=QUJD&fails=1"}) {
        SCOPED_TRACE(launch);
        auto text = launchText(launch);
        ASSERT_TRUE(runner->start(text, false));
        runner->join();
        EXPECT_TRUE(text->empty());
        EXPECT_FALSE(gui->screens().loginRunning());
        EXPECT_EQ(runner->running(), 0);
    }
    EXPECT_EQ(seen().size(), 2u);
}

// Two threads launch at once while no login runs, many times over: one of
// each pair starts and holds the slot, the other is refused.
TEST_F(LoginRunnerTest, OfTwoLaunchesAtOnceOneStarts) {
    constexpr int ROUNDS = 20;
    for (int round = 0; round < ROUNDS; ++round) {
        newGate();
        std::atomic<int> started{0};
        const auto launch = [&] {
            started += runner->start(launchText("kelmar://callback?authId=QUJD"), false) ? 1 : 0;
        };
        std::thread other(launch);
        launch();
        other.join();
        EXPECT_EQ(started.load(), 1) << round;
        EXPECT_EQ(runner->running(), 1) << round;
        gate()->open();
        runner->join();
    }
    EXPECT_EQ(seen().size(), static_cast<std::size_t>(ROUNDS));
    EXPECT_EQ(refused("handed over"), static_cast<std::size_t>(ROUNDS));
    EXPECT_FALSE(gui->screens().loginRunning());
}

TEST(LoginRunnerRunTest, TheChannelComesFromTheFlagsAfterTheFirstCharacter) {
    using InputType = VornInputType;
    struct Row {
        const char* text;
        bool qr;
        VornInputType channel;
    };
    const std::vector<Row> rows = {
        {"&type=qr kelmar://callback?authId=1", false, InputType::VORN_INP_TYPE_IOS_URI_SCHEMA},  // at 0: no flag
        {"kelmar://callback?authId=1&type=app", true, InputType::VORN_INP_TYPE_IOS_NATIVE},
        {"kelmar://callback?authId=1&push=1&eqr=1", false, InputType::VORN_INP_TYPE_IOS_PUSH_NOTIFICATION},
        {"kelmar://callback?authId=1&eqr=1", true, InputType::VORN_INP_TYPE_IOS_NATIVE},
        {"kelmar://callback?authId=1", true, InputType::VORN_INP_TYPE_IOS_QR_CODE},
        {"  kelmar-dev://callback?authId=1 ", false, InputType::VORN_INP_TYPE_IOS_URI_SCHEMA},
    };
    LoginRunner runner;
    for (const Row& row : rows) {
        const auto outcome = runner.run(row.text, row.qr);
        EXPECT_EQ(outcome.channel, row.channel) << row.text;
        EXPECT_FALSE(outcome.started) << row.text;  // no core environment: nothing starts
    }
}

TEST(LoginRunnerRunTest, TheFinalActionDecidesWhatFollowsTheRun) {
    using FinalActType = VornFinalActionType;
    struct Row {
        std::optional<VornFinalActionType> action;
        bool url;
        bool load;
        bool refresh;
    };
    const std::vector<Row> rows = {
        {std::nullopt, true, false, true},  // no result: never a load
        {FinalActType(FinalActType::BACK_TO_READER), true, false, false},
        {FinalActType(FinalActType::CLOSE_VORN), true, false, true},
        {FinalActType(FinalActType::OPEN_URL), true, true, true},
        {FinalActType(FinalActType::OPEN_URL), false, false, true},  // no return URL: nothing to load
        {FinalActType(FinalActType::BACK_TO_CALLER), true, true, true},
        {FinalActType(FinalActType::NOTHING_TO_DO), true, true, true},
    };
    for (const Row& row : rows) {
        const auto steps = LoginRunner::finalSteps(row.action, row.url);
        const std::string name = row.action ? std::string(row.action->name()) : std::string("none");
        EXPECT_EQ(steps.load, row.load) << name << " " << row.url;
        EXPECT_EQ(steps.refresh, row.refresh) << name << " " << row.url;
    }
}

}  // namespace
}  // namespace vorn
