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
#include "PageDom.h"
#include "ScreensFixture.h"
#include "TestGui.h"
#include "gui/screens/BackgroundTasks.h"
#include "gui/screens/DialogQueue.h"
#include "gui/views/HeadlessWebHost.h"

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
    // Whether the control view shows the notice of a login already running.
    bool notice() const {
        const auto page = host->currentPage(std::string(WebHost::CONTROL_VIEW));
        return page && page->html.find("A login is already running") != std::string::npos;
    }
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
    // TAP: a link the user clicked; PAGE: a frame's load or a script's
    // navigation; SCRIPT: a script's click() in the handler of the user's
    // click, or a timer that handler armed (the engine's gesture, no click).
    enum class How { TAP, PAGE, SCRIPT, PROGRAM };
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
        {"a script's click inside the user's click", LAUNCH, How::SCRIPT, false},
        {"a timer the user's click armed, wrapped", WRAPPED, How::SCRIPT, false},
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
        } else if (row.how == How::SCRIPT) {
            rowHost->navigate(view, WebHost::Navigation{row.url, true, false});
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
            EXPECT_EQ(rowGuard.gui().screens().context().getScreenType(), VornCommand::MAIN);
        }
        EXPECT_FALSE(rowHost->currentPage(view).has_value()) << "a launch URL never loads in the view";
        expectNoSecretLogged();
    }
}

TEST_F(ContentLaunchGuardHeadless, ALaunchWhileOneRunsIsDroppedFromEveryTab) {
    const std::string control(WebHost::CONTROL_VIEW);
    host->tap(guard.view(0), LAUNCH, true);
    ASSERT_TRUE(guard.client(0).waitForLogins(1, WATCHDOG));
    settle();
    const auto tasks = guard.tasks();
    const std::size_t drawn = host->pageCount(control);
    EXPECT_FALSE(notice());
    log.clear();
    host->tap(guard.view(0), LAUNCH, true);
    host->tap(guard.view(1), WRAPPED, true);
    settle();
    EXPECT_EQ(guard.tasks(), tasks);
    EXPECT_EQ(guard.logins(), 1u);
    EXPECT_EQ(log.linesWith("launch dropped").size(), 2u);
    // The screens say why, drawn once for both.
    EXPECT_TRUE(notice());
    EXPECT_EQ(host->pageCount(control), drawn + 1);
    expectNoSecretLogged();

    // Once the login has ended, the notice is gone and the next tap starts one again.
    guard.client(0).open();
    ASSERT_TRUE(guard.waitUntilNoLoginRuns());
    settle();
    EXPECT_FALSE(notice());
    host->tap(guard.view(1), LAUNCH, true);
    ASSERT_TRUE(guard.client(1).waitForLogins(1, WATCHDOG));
    EXPECT_EQ(guard.logins(), 2u);
}

// A launch on a screen of the control view takes the one login slot as a
// content view's does: refused while a login runs, and while its own runs, a
// content view's launch is dropped.
TEST_F(ContentLaunchGuardHeadless, ALaunchFromTheControlViewTakesTheOneLoginSlot) {
    const std::string control(WebHost::CONTROL_VIEW);
    host->tap(guard.view(0), LAUNCH, true);
    ASSERT_TRUE(guard.client(0).waitForLogins(1, WATCHDOG));
    settle();
    const auto tasks = guard.tasks();
    log.clear();
    host->tap(control, LAUNCH);
    settle();
    ASSERT_EQ(guard.tasks(), tasks) << "no task for a refused launch";
    ASSERT_EQ(guard.logins(), 1u);
    EXPECT_EQ(log.linesWith("launch refused: a login is running (control view)").size(), 1u);
    EXPECT_TRUE(notice());

    // Once the login has ended, the control view's launch runs and holds the slot.
    guard.client(0).open();
    ASSERT_TRUE(guard.waitUntilNoLoginRuns());
    settle();
    host->tap(control, LAUNCH);
    settle();
    // It runs on the current tab's handler (the last one opened), in the pool.
    ASSERT_TRUE(guard.client(1).waitForLogins(1, WATCHDOG));
    EXPECT_EQ(guard.client(1).started(), std::vector<std::string>{LAUNCH});
    ASSERT_EQ(guard.logins(), 2u);
    log.clear();
    host->tap(guard.view(0), WRAPPED, true);
    settle();
    EXPECT_EQ(guard.logins(), 2u);
    EXPECT_EQ(log.linesWith("launch dropped").size(), 1u);
    expectNoSecretLogged();
}

// The notice is one of the screens' texts, in their language.
TEST_F(ContentLaunchGuardHeadless, TheNoticeSpeaksTheScreensLanguage) {
    const struct {
        const char* lang;
        const char* text;
    } rows[] = {{"en", "A login is already running"}, {"cz", "Přihlášení již probíhá"}, {"sk", "Prihlásenie už prebieha"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lang);
        auto rowHost = std::make_shared<HeadlessWebHost>(1000);
        test::LaunchGuardGui rowGuard(rowHost);
        rowGuard.gui().screens().context().getVornRes()->setLang(row.lang);
        rowHost->tap(rowGuard.view(0), LAUNCH, true);
        ASSERT_TRUE(rowGuard.client(0).waitForLogins(1, WATCHDOG));
        rowHost->tap(rowGuard.view(1), LAUNCH, true);
        // The refusal, then the page it asked for.
        rowHost->runOnUiThreadAndWait([] {});
        const auto page = rowHost->currentPage(std::string(WebHost::CONTROL_VIEW));
        ASSERT_TRUE(page);
        const test::PageDom dom(page->html);
        const auto* notice = dom.byId("vorn-notice");
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->text, row.text);
    }
}

// The click's handler arms 40 one-shot timers of launch links, and every run
// fails at once, so the slot is free for each: the click starts one login.
TEST_F(ContentLaunchGuardHeadless, OneClickWhoseHandlerArmsManyTimersStartsOneLogin) {
    test::FakeClockScope clock;
    guard.client(0).open();
    guard.client(1).open();
    const std::string& view = guard.view(0);
    host->tap(view, LAUNCH, true);
    ASSERT_TRUE(guard.client(0).waitForLogins(1, WATCHDOG));
    ASSERT_TRUE(guard.waitUntilNoLoginRuns());
    log.clear();
    for (int timer = 0; timer < 40; ++timer) {
        host->navigate(view, WebHost::Navigation{timer % 2 ? WRAPPED : LAUNCH, true, false});
    }
    settle();
    EXPECT_EQ(guard.logins(), 1u);
    EXPECT_EQ(log.linesWith("launch refused: not started by the user").size(), 40u);

    // Clicked again at once (a double click): refused, once; another tab is
    // not held back by this one's launch.
    host->tap(view, LAUNCH, true);
    settle();
    EXPECT_EQ(guard.logins(), 1u);
    EXPECT_EQ(log.linesWith("launch refused: too soon").size(), 1u);
    host->tap(guard.view(1), LAUNCH, true);
    ASSERT_TRUE(guard.client(1).waitForLogins(1, WATCHDOG));
    ASSERT_TRUE(guard.waitUntilNoLoginRuns());

    // A few seconds on, a click on the same tab starts one again.
    clock.advance(WebClient::LAUNCH_SPACING_MILLIS);
    host->tap(view, LAUNCH, true);
    ASSERT_TRUE(guard.client(0).waitForLogins(2, WATCHDOG));
    EXPECT_EQ(guard.logins(), 3u);
    expectNoSecretLogged();
}

// A hidden frame's load, a script's navigation and a timer of a click's
// handler change nothing with a directive or a load link; a link the user
// clicks in the page does what it says.
TEST_F(ContentLaunchGuardHeadless, DirectivesActOnlyFromALinkTheUserClicked) {
    enum class Effect { LOADS, SCANS, MAIN };
    struct Row {
        const char* name;
        std::string url;
        Effect effect;
    };
    const std::vector<Row> rows = {
        {"openurl", "http://vorndirective/?openurl=evil.example", Effect::LOADS},
        {"search", "http://vorndirective?search=evil.example", Effect::LOADS},
        {"a load link", "https://load/?evil.example", Effect::LOADS},
        {"command=SCAN", "http://vorndirective/?command=SCAN", Effect::SCANS},
        {"command=MAIN", "http://vorndirective?command=MAIN", Effect::MAIN},
    };
    const auto evilPages = [](HeadlessWebHost& on, const std::vector<std::string>& views) {
        std::size_t n = 0;
        for (const auto& view : views) {
            for (const auto& page : on.pages(view)) {
                n += page.url.find("evil.example") != std::string::npos ? 1 : 0;
            }
        }
        return n;
    };
    for (const Row& row : rows) {
        for (const bool clicked : {false, true}) {
            for (const bool gesture : clicked ? std::vector<bool>{true} : std::vector<bool>{false, true}) {
                SCOPED_TRACE(std::string(row.name) + (clicked ? ", clicked" : gesture ? ", script" : ", frame"));
                auto rowHost = std::make_shared<HeadlessWebHost>(1000);
                test::LaunchGuardGui rowGuard(rowHost);
                const std::vector<std::string> views = {rowGuard.view(0), rowGuard.view(1)};
                rowGuard.gui().screens().setScreen(VornCommand::BROWSER);
                log.clear();
                const std::size_t seen = rowHost->pageCount(views[0]) + rowHost->pageCount(views[1]);
                const std::int32_t tasks = rowGuard.tasks();
                rowHost->navigate(views[0], WebHost::Navigation{row.url, gesture, clicked});
                // The decision runs on the UI thread and hands loads to the
                // pool, whose tasks hand theirs back to the UI thread: the
                // decision, then the pool's tasks (they run before its
                // workers are joined), then what they handed back.
                rowHost->runOnUiThreadAndWait([] {});
                const std::int32_t handedOn = rowGuard.tasks() - tasks;
                rowGuard.gui().screens().context().shutdown();
                rowHost->runOnUiThreadAndWait([] {});
                const VornCommand shown = rowGuard.gui().screens().context().getScreenType();
                const std::size_t loaded = rowHost->pageCount(views[0]) + rowHost->pageCount(views[1]) - seen;
                if (!clicked) {
                    EXPECT_EQ(shown, VornCommand::BROWSER) << shown.name();
                    EXPECT_EQ(handedOn, 0);
                    EXPECT_EQ(loaded, 0u);
                    EXPECT_EQ(log.linesWith("directive refused").size(), 1u);
                    continue;
                }
                EXPECT_TRUE(log.linesWith("directive refused").empty());
                switch (row.effect) {
                    case Effect::LOADS:
                        EXPECT_EQ(shown, VornCommand::BROWSER) << shown.name();
                        EXPECT_EQ(handedOn, 1);
                        EXPECT_EQ(evilPages(*rowHost, views), 1u);
                        break;
                    case Effect::SCANS:
                        // The scanner stays on the screen; nothing loads in a tab.
                        EXPECT_EQ(shown, VornCommand::SCAN) << shown.name();
                        EXPECT_EQ(handedOn, 0);
                        EXPECT_EQ(loaded, 0u);
                        break;
                    case Effect::MAIN:
                        // The main screen, or the welcome one once it is drawn
                        // (the fixture's store holds no server, so the setup
                        // step is 0); the drawing is the display's, which this
                        // test does not wait for.
                        EXPECT_TRUE(shown == VornCommand::MAIN || shown == VornCommand::WELCOME) << shown.name();
                        EXPECT_EQ(handedOn, 0);
                        EXPECT_EQ(loaded, 0u);
                        break;
                }
            }
        }
    }
}

TEST_F(ContentLaunchGuardHeadless, ALaunchThePoolRefusesLeavesTheSlotFree) {
    guard.gui().screens().context().shutdown();
    host->tap(guard.view(0), LAUNCH, true);
    settle();
    EXPECT_EQ(guard.logins(), 0u);
    EXPECT_NE(guard.gui().screens().claimLogin(), nullptr);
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
    EXPECT_EQ(gui.context().backgroundTasks().threads(), BackgroundTasks::WORKERS);
    EXPECT_EQ(gui.context().backgroundTasks().started(), workers + static_cast<int>(BackgroundTasks::QUEUE_LIMIT));
    gate.open();
    gui.context().shutdown();
    EXPECT_EQ(gate.done(), workers + static_cast<int>(BackgroundTasks::QUEUE_LIMIT));
    EXPECT_EQ(gate.threads(), BackgroundTasks::WORKERS);
}

// ---- the queue of blocking dialogs

TEST(DialogQueueBound, ADialogBeyondTheBoundIsAnsweredCancelAtOnce) {
    test::LogCapture log;
    test::TestGui gui;
    gui.dialogs().setDialogSleeper(std::make_shared<test::YieldSleeper>());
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
    while ((gui.dialogs().queuedDialogs() < DialogQueue::MAX_WAITING || !gui.dialogs().getDialog()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(gui.dialogs().queuedDialogs(), DialogQueue::MAX_WAITING);
    ASSERT_TRUE(gui.dialogs().getDialog());

    auto excess = ask();
    ASSERT_EQ(excess.wait_for(WATCHDOG), std::future_status::ready) << "an excess dialog must not wait";
    EXPECT_EQ(excess.get(), 0);
    EXPECT_EQ(log.linesWith("too many dialogs waiting").size(), 1u);
    EXPECT_EQ(gui.dialogs().queuedDialogs(), DialogQueue::MAX_WAITING);
    for (const auto& dialog : waiting) {
        EXPECT_EQ(dialog.wait_for(0s), std::future_status::timeout);
    }
    gui.dialogs().closeDialogsForGood();
    for (auto& dialog : waiting) {
        ASSERT_EQ(dialog.wait_for(WATCHDOG), std::future_status::ready);
        EXPECT_EQ(dialog.get(), 0);
    }
}

}  // namespace
}  // namespace vorn
