#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/LogCapture.h"
#include "LaunchGuardGui.h"
#include "ScreensFixture.h"
#include "TestGui.h"
#include "gui/BackgroundTasks.h"
#include "gui/DialogQueue.h"
#include "gui/HeadlessWebHost.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
constexpr auto WATCHDOG = 30s;

// The secrets are the values of authId and authKey.
const std::string LAUNCH = "kelmar://callback?authId=QUJD&authKey=S2V5&r3Url=https://id.example/r";
const std::string WRAPPED = "https://shop.example/go?INNER_URI=" + LAUNCH;

// The binding over the headless host: its taps stand for an engine's
// navigations, with or without the user's gesture.
class ContentLaunchGuardHeadless : public ::testing::Test {
protected:
    ContentLaunchGuardHeadless() : host(std::make_shared<HeadlessWebHost>(1000)), guard(host) {}

    // Runs after every decision the host has been asked for so far.
    void settle() { host->runOnUiThreadAndWait([] {}); }
    void expectNoSecretLogged() {
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.find("QUJD"), std::string::npos) << line;
            EXPECT_EQ(line.find("S2V5"), std::string::npos) << line;
        }
    }

    test::LogCapture log;
    std::shared_ptr<HeadlessWebHost> host;
    test::LaunchGuardGui guard;
};

TEST_F(ContentLaunchGuardHeadless, OnlyANavigationTheUserStartedRunsALaunch) {
    enum class How { TAP, PAGE, PROGRAM };
    struct Row {
        const char* name;
        std::string url;
        How how;
        bool login;
    };
    const std::vector<Row> rows = {
        {"a tapped launch link", LAUNCH, How::TAP, true},
        {"a tapped link that wraps a launch", WRAPPED, How::TAP, true},
        {"a frame's load of a launch URL", LAUNCH, How::PAGE, false},
        {"a script's navigation to a wrapped launch", WRAPPED, How::PAGE, false},
        {"a load the program starts", LAUNCH, How::PROGRAM, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto rowHost = std::make_shared<HeadlessWebHost>(1000);
        test::LaunchGuardGui rowGuard(rowHost);
        log.clear();
        const auto tasks = rowGuard.tasks();
        const std::string& view = rowGuard.view(0);
        if (row.how == How::PROGRAM) {
            rowHost->loadUrl(view, row.url);
        } else {
            rowHost->tap(view, row.url, row.how == How::TAP);
        }
        rowHost->runOnUiThreadAndWait([] {});
        if (row.login) {
            ASSERT_TRUE(rowGuard.client(0).waitForLogins(1, WATCHDOG));
            EXPECT_EQ(rowGuard.client(0).started(), std::vector<std::string>{LAUNCH});
            EXPECT_EQ(rowGuard.tasks(), tasks + 1);
            EXPECT_TRUE(log.linesWith("launch refused").empty());
        } else {
            // A login would have been handed to the pool inside the decision.
            EXPECT_EQ(rowGuard.tasks(), tasks);
            EXPECT_EQ(rowGuard.logins(), 0u);
            EXPECT_EQ(log.linesWith("launch refused").size(), 1u);
            EXPECT_EQ(rowGuard.gui().getScreenType(), VornCommand::MAIN);
        }
        EXPECT_FALSE(rowHost->currentPage(view).has_value()) << "a launch URL never loads in the view";
        expectNoSecretLogged();
    }
}

TEST_F(ContentLaunchGuardHeadless, ALaunchWhileOneRunsIsDroppedFromEveryTab) {
    host->tap(guard.view(0), LAUNCH, true);
    ASSERT_TRUE(guard.client(0).waitForLogins(1, WATCHDOG));
    const auto tasks = guard.tasks();
    log.clear();
    host->tap(guard.view(0), LAUNCH, true);
    host->tap(guard.view(1), WRAPPED, true);
    settle();
    EXPECT_EQ(guard.tasks(), tasks);
    EXPECT_EQ(guard.logins(), 1u);
    EXPECT_EQ(log.linesWith("launch dropped").size(), 2u);
    expectNoSecretLogged();

    // Once the login has ended, the next tap starts one again.
    guard.client(0).open();
    ASSERT_TRUE(guard.waitUntilNoLoginRuns());
    host->tap(guard.view(1), LAUNCH, true);
    ASSERT_TRUE(guard.client(1).waitForLogins(1, WATCHDOG));
    EXPECT_EQ(guard.logins(), 2u);
}

TEST_F(ContentLaunchGuardHeadless, ALaunchThePoolRefusesLeavesTheSlotFree) {
    guard.gui().shutdown();
    host->tap(guard.view(0), LAUNCH, true);
    settle();
    EXPECT_EQ(guard.logins(), 0u);
    EXPECT_NE(guard.gui().claimContentLogin(), nullptr);
}

// ---- the pool behind invokeLater

// Tasks that wait until the test opens the gate, counting those that run.
class Gate {
public:
    std::function<void()> task() {
        return [this] {
            std::unique_lock lock(mutex_);
            ++running_;
            ids_.insert(std::this_thread::get_id());
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            names_.emplace_back(name);
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
            --running_;
            ++done_;
        };
    }
    bool waitForRunning(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, WATCHDOG, [&] { return running_ >= count; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    int done() const {
        std::lock_guard lock(mutex_);
        return done_;
    }
    std::size_t threads() const {
        std::lock_guard lock(mutex_);
        return ids_.size();
    }
    std::vector<std::string> names() const {
        std::lock_guard lock(mutex_);
        auto sorted = names_;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;
    int done_ = 0;
    bool open_ = false;
    std::set<std::thread::id> ids_;
    std::vector<std::string> names_;
};

TEST(BackgroundTasksPool, TasksBeyondTheWorkersWaitAndBeyondTheQueueAreRefused) {
    test::LogCapture log;
    Gate gate;
    BackgroundTasks tasks(2, 3);
    ASSERT_TRUE(tasks.start(gate.task()));
    ASSERT_TRUE(tasks.start(gate.task()));
    ASSERT_TRUE(gate.waitForRunning(2));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(tasks.start(gate.task())) << i;
    }
    EXPECT_FALSE(tasks.start(gate.task()));
    EXPECT_FALSE(tasks.start(gate.task()));
    EXPECT_EQ(log.linesWith("task refused").size(), 2u);
    EXPECT_EQ(tasks.threads(), 2u);
    EXPECT_EQ(tasks.queued(), 3u);
    EXPECT_EQ(tasks.started(), 5);
    gate.open();
    tasks.shutdown();  // the queued tasks still run; every worker is joined
    EXPECT_EQ(gate.done(), 5);
    EXPECT_EQ(gate.threads(), 2u);
    EXPECT_EQ(tasks.threads(), 0u);
    // Each task runs under its own name, whichever worker takes it.
    EXPECT_EQ(gate.names(), (std::vector<std::string>{"Thread 0", "Thread 1", "Thread 2", "Thread 3", "Thread 4"}));
    EXPECT_FALSE(tasks.start([] {}));
}

TEST(BackgroundTasksPool, TheInterfacesTasksNeverTakeMoreThanThePoolsThreads) {
    test::TestGui gui;
    Gate gate;
    const int workers = static_cast<int>(BackgroundTasks::WORKERS);
    for (int i = 0; i < workers; ++i) {
        gui.invokeLater(gate.task());
    }
    ASSERT_TRUE(gate.waitForRunning(workers));
    for (int i = 0; i < 1000; ++i) {
        gui.invokeLater(gate.task());
    }
    EXPECT_EQ(gui.backgroundTasks().threads(), BackgroundTasks::WORKERS);
    EXPECT_EQ(gui.backgroundTasks().started(), workers + static_cast<int>(BackgroundTasks::QUEUE_LIMIT));
    gate.open();
    gui.shutdown();
    EXPECT_EQ(gate.done(), workers + static_cast<int>(BackgroundTasks::QUEUE_LIMIT));
    EXPECT_EQ(gate.threads(), BackgroundTasks::WORKERS);
}

// ---- the queue of blocking dialogs

TEST(DialogQueueBound, ADialogBeyondTheBoundIsAnsweredCancelAtOnce) {
    test::LogCapture log;
    test::TestGui gui;
    gui.setDialogSleeper(std::make_shared<test::YieldSleeper>());
    const auto ask = [&gui] {
        return std::async(std::launch::async, [&gui] {
            return gui.verifyDialog(std::optional<std::string>("Connection failed"), std::optional<std::string>("Error"));
        });
    };
    std::vector<std::future<std::int32_t>> waiting;
    waiting.push_back(ask());
    for (std::int64_t i = 0; i < DialogQueue::MAX_WAITING; ++i) {
        waiting.push_back(ask());
    }
    const auto deadline = std::chrono::steady_clock::now() + WATCHDOG;
    while ((gui.queuedDialogs() < DialogQueue::MAX_WAITING || !gui.getDialog()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(gui.queuedDialogs(), DialogQueue::MAX_WAITING);
    ASSERT_TRUE(gui.getDialog());

    auto excess = ask();
    ASSERT_EQ(excess.wait_for(WATCHDOG), std::future_status::ready) << "an excess dialog must not wait";
    EXPECT_EQ(excess.get(), 0);
    EXPECT_EQ(log.linesWith("too many dialogs waiting").size(), 1u);
    EXPECT_EQ(gui.queuedDialogs(), DialogQueue::MAX_WAITING);
    for (const auto& dialog : waiting) {
        EXPECT_EQ(dialog.wait_for(0s), std::future_status::timeout);
    }
    gui.closeDialogsForGood();
    for (auto& dialog : waiting) {
        ASSERT_EQ(dialog.wait_for(WATCHDOG), std::future_status::ready);
        EXPECT_EQ(dialog.get(), 0);
    }
}

}  // namespace
}  // namespace vorn
