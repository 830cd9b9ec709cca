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
#include "foundation/CN1Log.h"
#include "foundation/Log.h"
#include "gui/BackgroundTasks.h"
#include "gui/DialogQueue.h"
#include "gui/gtk/GtkWebHost.h"
#include "platform/LogSink.h"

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
        Log::setImpl(std::make_shared<CN1Log>());
        Log::setDebug(true);
    }
    ~GuardLog() override {
        Log::setDebug(false);
        Log::setImpl(nullptr);
    }
    void print(std::string_view text, std::int32_t /*level*/) override {
        {
            std::lock_guard lock(mutex_);
            for (const char* mark : {DECIDED, "launch refused", "launch dropped"}) {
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
                 {"/link", "<html><head><title>Shop</title></head><body><a id='k' href='" + LAUNCH +
                               "'>pay</a></body></html>"},
                 {"/quiet", "<html><head><title>Quiet</title></head><body>quiet</body></html>"}}),
          host_(std::make_shared<GtkWebHost>()),
          guard_(std::make_unique<test::LaunchGuardGui>(host_)),
          view_(guard_->view(0)) {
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

    std::shared_ptr<GuardLog> log_ = std::make_shared<GuardLog>();
    LoopbackHttpsPage page_;
    std::shared_ptr<GtkWebHost> host_;
    std::unique_ptr<test::LaunchGuardGui> guard_;
    const std::string view_;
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
    EXPECT_LE(guard_->gui().backgroundTasks().threads(), BackgroundTasks::WORKERS);
    EXPECT_LE(processThreads(), before + BackgroundTasks::WORKERS + ENGINE_SLACK);
    EXPECT_EQ(guard_->gui().queuedDialogs(), 0);
    EXPECT_FALSE(guard_->gui().getDialog());
    EXPECT_EQ(guard_->gui().getScreenType(), VornCommand::MAIN);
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

// The host's script click counts as the user's gesture in the engine (the
// engine runs the host's own scripts as user actions); the page's own
// scripts above do not.
TEST_F(ContentLaunchGuard, AClickOnALaunchLinkStartsOneLoginAndASecondClickWhileItRunsNone) {
    show("/link");
    host_->executeScript(view_, "document.getElementById('k').click()");
    ASSERT_TRUE(guard_->client(0).waitForLogins(1, WATCHDOG));
    EXPECT_EQ(guard_->client(0).started(), std::vector<std::string>{LAUNCH});
    EXPECT_EQ(guard_->tasks(), 1);

    host_->executeScript(view_, "document.getElementById('k').click()");
    ASSERT_TRUE(log_->waitFor("launch dropped", 1));
    settle();
    EXPECT_EQ(guard_->logins(), 1u);
    EXPECT_EQ(guard_->tasks(), 1);
    EXPECT_EQ(log_->count("launch refused"), 0);
    EXPECT_LE(guard_->gui().queuedDialogs(), DialogQueue::MAX_WAITING);
    EXPECT_FALSE(log_->secretLogged());

    guard_->client(0).open();
    ASSERT_TRUE(guard_->waitUntilNoLoginRuns());
    EXPECT_EQ(host_->getUrl(view_), std::optional<std::string>(page_.url("/link")));
}

}  // namespace
}  // namespace vorn
