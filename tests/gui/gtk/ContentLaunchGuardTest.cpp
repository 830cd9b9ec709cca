#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "LaunchGuardGui.h"
#include "LoopbackHttpsPage.h"
#include "RealInput.h"
#include "foundation/log/PlatformLog.h"
#include "foundation/log/Log.h"
#include "gui/screens/BackgroundTasks.h"
#include "gui/screens/DialogQueue.h"
#include "gui/gtk/GtkWebHost.h"
#include "platform/log/LogSink.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpsPage;

constexpr auto WATCHDOG = 30s;
const std::string LAUNCH = "kelmar://callback?authId=QUJD&authKey=S2V5&r3Url=https://id.example/r";
// The hidden frames of the flood page, its wrapped launch included.
constexpr int FLOOD_FRAMES = 301;
// The engine's own threads in this process may still grow a little while it
// loads; a login thread per frame would add hundreds.
constexpr std::size_t ENGINE_SLACK = 16;
// The content handler's line for every launch it is asked about.
constexpr const char* DECIDED = "action name=KELMAR";
// The screens' line when the scanner opens.
constexpr const char* SCAN_STARTED = "startScan called";

constexpr int TIMERS = 40;
// A link or button where a click of the test finds it.
const std::string AT_ORIGIN = "position:absolute;left:0;top:0;width:400px;height:120px;display:block";
constexpr int CLICK_X = 200;
constexpr int CLICK_Y = 60;
// What a content page may ask for with its own links: the page "/quiet" of
// the same server (opened, searched, by load link), the scanner, the main screen.
const std::string DIRECTIVES_JS =
    "var QUIET = location.origin + '/quiet';"
    "var DIRECTIVES = ['http://vorndirective/?openurl=' + encodeURIComponent(QUIET),"
    " 'http://vorndirective?search=' + encodeURIComponent(QUIET), 'https://load/?' + QUIET.slice(8),"
    " 'http://vorndirective/?command=SCAN', 'http://vorndirective?command=MAIN'];";
constexpr int DIRECTIVES = 5;

std::string page(const std::string& body) {
    return "<html><head><title>Shop</title></head><body style='margin:0'>" + body + "</body></html>";
}

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/gui/gtk/pages/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t processThreads() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// Debug logging that counts, as they come, the content handler's launch
// decisions and the guard's lines, for the test to wait on.
class GuardLog : public LogSink {
public:
    GuardLog() {
        Log::setImpl(std::make_shared<PlatformLog>());
        Log::setDebug(true);
    }
    ~GuardLog() override {
        Log::setDebug(false);
        Log::setImpl(nullptr);
    }
    void print(std::string_view text, std::int32_t /*level*/) override {
        {
            std::lock_guard lock(mutex_);
            for (const char* mark : {DECIDED, "launch refused", "launch dropped", "directive refused", SCAN_STARTED}) {
                if (text.find(mark) != std::string_view::npos) {
                    ++counts_[mark];
                }
            }
            // The values of the launch URLs' authId and authKey.
            secretLogged_ = secretLogged_ || text.find("S2V5") != std::string_view::npos ||
                            text.find("QUJD") != std::string_view::npos;
        }
        changed_.notify_all();
    }
    void reportError(const std::exception& /*error*/) override {}

    bool waitFor(const std::string& mark, int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, WATCHDOG, [&] { return counts_[mark] >= count; });
    }
    int count(const std::string& mark) {
        std::lock_guard lock(mutex_);
        return counts_[mark];
    }
    bool secretLogged() {
        std::lock_guard lock(mutex_);
        return secretLogged_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> counts_;
    bool secretLogged_ = false;
};

// The binding over the engine, as the program wires it, with tabs whose
// logins are gated; pages from a loopback server.
class ContentLaunchGuard : public ::testing::Test {
protected:
    ContentLaunchGuard()
        : page_({{"/flood", fixture("launch-flood.html")},
                 {"/script", "<html><head><title>Go</title></head><body><script>location.href = '" + LAUNCH +
                                 "';</script></body></html>"},
                 {"/link", page("<a id='k' style='" + AT_ORIGIN + "' href='" + LAUNCH + "'>pay</a>")},
                 // The click's handler arms one-shot timers, each clicking a new launch link.
                 {"/timers", page("<a id='k' style='" + AT_ORIGIN + "' href='" + LAUNCH +
                                  "' onclick=\"for (var i = 0; i < " + std::to_string(TIMERS) +
                                  "; i++) setTimeout(function () { var l = document.createElement('a');"
                                  " l.href = '" + LAUNCH + "&n=' + i; document.body.appendChild(l); l.click(); },"
                                  " 25 * i);\">pay</a>")},
                 // The click's handler clicks a launch link itself.
                 {"/handler", page("<button style='" + AT_ORIGIN +
                                   "' onclick=\"document.getElementById('k').click()\">pay</button>"
                                   "<a id='k' href='" + LAUNCH + "'></a>")},
                 // Hidden frames, sandboxed or not, load the directives that the page's own links may use.
                 {"/frames", page("<script>" + DIRECTIVES_JS +
                                  "DIRECTIVES.forEach(function (d, n) { var f = document.createElement('iframe');"
                                  " f.style.display = 'none'; if (n % 2) { f.setAttribute('sandbox', ''); }"
                                  " f.src = d; document.body.appendChild(f); });</script>frames")},
                 // One directive (by its number in the query) as a link of the page itself.
                 {"/directive", page("<a id='d' style='" + AT_ORIGIN + "'>go</a><script>" + DIRECTIVES_JS +
                                     "document.getElementById('d').href = DIRECTIVES[+location.search.slice(1)];"
                                     "</script>")},
                 {"/quiet", "<html><head><title>Quiet</title></head><body>quiet</body></html>"}}),
          host_(std::make_shared<GtkWebHost>()),
          guard_(std::make_unique<test::LaunchGuardGui>(host_)),
          view_(guard_->view(0)),
          input_(*host_, view_) {
        LogSink::ref.set(log_);
        host_->allowCertificateForLoopbackHost(page_.certificatePem(), "127.0.0.1");
        host_->setPageLoadedHandler([this](const WebHost::ViewId& view, const std::string& url) {
            {
                std::lock_guard lock(mutex_);
                ++loads_[view + " " + url];
            }
            changed_.notify_all();
        });
    }
    ~ContentLaunchGuard() override {
        guard_.reset();
        host_->setPageLoadedHandler(nullptr);
        host_->runOnUiThreadAndWait([] {});
        LogSink::ref.set(nullptr);
    }

    int loads(const std::string& path) {
        std::lock_guard lock(mutex_);
        return loads_[view_ + " " + page_.url(path)];
    }
    // In either tab: the program loads a page in the current one.
    int loadsInTabs(const std::string& path) {
        std::lock_guard lock(mutex_);
        return loads_[guard_->view(0) + " " + page_.url(path)] + loads_[guard_->view(1) + " " + page_.url(path)];
    }
    bool waitForLoadsInTabs(const std::string& path, int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, WATCHDOG, [&] {
            return loads_[guard_->view(0) + " " + page_.url(path)] + loads_[guard_->view(1) + " " + page_.url(path)] >=
                   count;
        });
    }
    bool waitForLoads(const std::string& path, int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, WATCHDOG, [&] { return loads_[view_ + " " + page_.url(path)] >= count; });
    }
    void show(const std::string& path) {
        const int seen = loads(path);
        host_->loadUrl(view_, page_.url(path));
        ASSERT_TRUE(waitForLoads(path, seen + 1)) << path;
    }
    // Every decision the engine has asked for so far has been made.
    void settle() { host_->runOnUiThreadAndWait([] {}); }
    // The page shown alone and clicked where its link is, as a user clicks.
    void clickThrough(const std::string& path) {
        show(path);
        ASSERT_TRUE(input_.showContentAlone(2 * CLICK_X, 2 * CLICK_Y));
        ASSERT_TRUE(input_.click(CLICK_X, CLICK_Y));
    }

    std::shared_ptr<GuardLog> log_ = std::make_shared<GuardLog>();
    LoopbackHttpsPage page_;
    std::shared_ptr<GtkWebHost> host_;
    std::unique_ptr<test::LaunchGuardGui> guard_;
    const std::string view_;
    test::RealInput input_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> loads_;
};

TEST_F(ContentLaunchGuard, HiddenLaunchFramesOfASelfReloadingPageStartNoLogin) {
    show("/quiet");
    const std::size_t before = processThreads();
    host_->loadUrl(view_, page_.url("/flood"));
    // Two loads: the page has reloaded itself, and each load's frames asked.
    ASSERT_TRUE(waitForLoads("/flood", 2));
    ASSERT_TRUE(log_->waitFor(DECIDED, 2 * FLOOD_FRAMES));
    settle();
    EXPECT_EQ(log_->count("launch refused"), log_->count(DECIDED));
    EXPECT_EQ(guard_->logins(), 0u);
    EXPECT_EQ(guard_->tasks(), 0) << "no login task was even queued";
    EXPECT_LE(guard_->gui().screens().context().backgroundTasks().threads(), BackgroundTasks::WORKERS);
    EXPECT_LE(processThreads(), before + BackgroundTasks::WORKERS + ENGINE_SLACK);
    EXPECT_EQ(guard_->gui().screens().dialogs().queuedDialogs(), 0);
    EXPECT_FALSE(guard_->gui().screens().dialogs().getDialog());
    EXPECT_EQ(guard_->gui().screens().context().getScreenType(), VornCommand::MAIN);
    EXPECT_FALSE(log_->secretLogged());
    show("/quiet");  // ends the reloads
}

TEST_F(ContentLaunchGuard, APagesOwnScriptNavigatingToALaunchURLStartsNoLogin) {
    host_->loadUrl(view_, page_.url("/script"));
    ASSERT_TRUE(log_->waitFor(DECIDED, 1));
    ASSERT_TRUE(waitForLoads("/script", 1));
    settle();
    EXPECT_EQ(log_->count("launch refused"), 1);
    EXPECT_EQ(guard_->logins(), 0u);
    EXPECT_EQ(guard_->tasks(), 0);
    EXPECT_EQ(host_->getUrl(view_), std::optional<std::string>(page_.url("/script")));
}

// A script's click, the host's own included, is no click of the user's:
// only the engine's click on the link starts a login.
TEST_F(ContentLaunchGuard, AClickOnALaunchLinkStartsOneLoginAndASecondClickWhileItRunsNone) {
    show("/link");
    host_->executeScript(view_, "document.getElementById('k').click()");
    ASSERT_TRUE(log_->waitFor("launch refused", 1));
    settle();
    EXPECT_EQ(guard_->tasks(), 0);

    clickThrough("/link");
    ASSERT_TRUE(guard_->client(0).waitForLogins(1, WATCHDOG));
    EXPECT_EQ(guard_->client(0).started(), std::vector<std::string>{LAUNCH});
    EXPECT_EQ(guard_->tasks(), 1);

    clickThrough("/link");
    ASSERT_TRUE(log_->waitFor("launch dropped", 1));
    settle();
    EXPECT_EQ(guard_->logins(), 1u);
    EXPECT_EQ(guard_->tasks(), 1);
    EXPECT_LE(guard_->gui().screens().dialogs().queuedDialogs(), DialogQueue::MAX_WAITING);
    EXPECT_FALSE(log_->secretLogged());

    guard_->client(0).open();
    ASSERT_TRUE(guard_->waitUntilNoLoginRuns());
    EXPECT_EQ(host_->getUrl(view_), std::optional<std::string>(page_.url("/link")));
}

// The engine hands the click's gesture to the timers its handler arms; every
// run fails at once, so the slot is free for each. One click, one login.
TEST_F(ContentLaunchGuard, OneClickWhoseHandlerArmsManyTimersOfLaunchLinksStartsOneLogin) {
    guard_->client(0).open();
    clickThrough("/timers");
    ASSERT_TRUE(log_->waitFor(DECIDED, 1 + TIMERS));
    settle();
    ASSERT_TRUE(guard_->waitUntilNoLoginRuns());
    EXPECT_EQ(guard_->logins(), 1u);
    EXPECT_EQ(guard_->client(0).started(), std::vector<std::string>{LAUNCH});
    EXPECT_EQ(log_->count("launch refused"), TIMERS);
    EXPECT_FALSE(log_->secretLogged());
}

TEST_F(ContentLaunchGuard, AScriptsClickInsideARealClicksHandlerStartsNoLogin) {
    clickThrough("/handler");
    ASSERT_TRUE(log_->waitFor(DECIDED, 1));
    settle();
    EXPECT_EQ(log_->count("launch refused"), 1);
    EXPECT_EQ(guard_->logins(), 0u);
    EXPECT_EQ(guard_->tasks(), 0);
}

// Hidden frames load the directives without a gesture: the tab keeps its
// page, the screen stays, nothing is scanned or loaded. The page's own link,
// clicked, does what it says.
TEST_F(ContentLaunchGuard, DirectivesOfHiddenFramesChangeNothingAndTheTopFramesClickedLinksWork) {
    guard_->gui().screens().setScreen(VornCommand::BROWSER);
    show("/frames");
    ASSERT_TRUE(log_->waitFor("directive refused", DIRECTIVES));
    settle();
    EXPECT_EQ(guard_->tasks(), 0) << "no load was handed on";
    EXPECT_EQ(guard_->gui().screens().context().getScreenType(), VornCommand::BROWSER);
    EXPECT_EQ(log_->count(SCAN_STARTED), 0);
    EXPECT_EQ(loadsInTabs("/quiet"), 0);
    EXPECT_EQ(host_->getUrl(view_), std::optional<std::string>(page_.url("/frames")));

    for (int n = 0; n < DIRECTIVES; ++n) {
        SCOPED_TRACE(n);
        guard_->gui().screens().setScreen(VornCommand::BROWSER);
        const int quiet = loadsInTabs("/quiet");
        const int refused = log_->count("directive refused");
        clickThrough("/directive?" + std::to_string(n));
        if (n < 3) {
            ASSERT_TRUE(waitForLoadsInTabs("/quiet", quiet + 1));
        } else if (n == 3) {
            ASSERT_TRUE(log_->waitFor(SCAN_STARTED, 1));
            // The scanner's screen follows its line; the next row starts from it.
            const auto deadline = std::chrono::steady_clock::now() + WATCHDOG;
            while (guard_->gui().screens().context().getScreenType() != VornCommand::SCAN && std::chrono::steady_clock::now() < deadline) {
                settle();
            }
            EXPECT_EQ(guard_->gui().screens().context().getScreenType(), VornCommand::SCAN);
        } else {
            // The main screen; drawn, it reads as the welcome one of a program not set up.
            const auto main = [&] {
                const VornCommand shown = guard_->gui().screens().context().getScreenType();
                return shown == VornCommand::MAIN || shown == VornCommand::WELCOME;
            };
            const auto deadline = std::chrono::steady_clock::now() + WATCHDOG;
            while (!main() && std::chrono::steady_clock::now() < deadline) {
                settle();
            }
            EXPECT_TRUE(main());
        }
        EXPECT_EQ(log_->count("directive refused"), refused);
    }
}

}  // namespace
}  // namespace vorn
