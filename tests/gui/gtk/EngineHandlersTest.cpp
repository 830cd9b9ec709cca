/*
 * Checks, with a real engine and a page server on the loopback address, how navigation decisions
 * for content view "1" turn into logins, refused answers or an external window. The host's
 * navigation handler logs an address and then asks client_ for the decision, while the page-loaded
 * handler logs finished loads. Both logs sit behind mutex_, and changed_ wakes the waiting test
 * thread. Two tests click links as a user would; the third calls a WebClientControl directly on
 * the UI thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpsPage.h"
#include "RealInput.h"
#include "TestGui.h"
#include "gui/views/CustomBrowserComponent.h"
#include "gui/navigation/WebClient.h"
#include "gui/navigation/WebClientControl.h"
#include "gui/gtk/GtkWebHost.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpsPage;

const std::string LAUNCH = "kelmar://callback?id=5&r3Url=https://id.example/r";

// The screens with their content view "1" in the engine.
class EngineGui : public test::TestGui {
public:
    explicit EngineGui(std::shared_ptr<GtkWebHost> host) : host_(std::move(host)) {}
    // Called while this object is still whole: in a base destructor host_ would be gone and
    // virtual calls would no longer reach the overrides below.
    ~EngineGui() override { close(); }
    void loadPage(const std::string& url) override {
        // Recorded before the host is asked, so once the load is reported the entry is already in
        // the list.
        loads.push_back(url);
        host_->loadUrl("1", url);
    }
    void openExternalPage(const std::string& url, std::function<void()> closed) override {
        host_->openExternalView(url, std::move(closed));
    }

private:
    std::shared_ptr<GtkWebHost> host_;
};

// A content handler whose login only records what it was given.
class RecordingClient : public WebClient {
public:
    using WebClient::WebClient;
    // Fills both lists under one lock, so entries with the same index belong to the same login,
    // and returns an empty outcome without opening anything.
    Outcome runLogin(const std::string& startUrl, const OptBytes& certificate) override {
        {
            std::lock_guard lock(mutex);
            started.push_back(startUrl);
            certificates.push_back(certificate);
        }
        changed.notify_all();
        return {};
    }
    // The condition is tested before any waiting, so a login that began earlier counts at once;
    // false means none began within the limit.
    bool waitForLogin(std::chrono::milliseconds limit = 30s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return !started.empty(); });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> started;
    std::vector<OptBytes> certificates;
};

// One host and one screen generator per test, the content view's decisions
// made by its handler; every wait is for an event, bounded by a watchdog.
class EngineHandlersTest : public ::testing::Test {
protected:
    EngineHandlersTest()
        : page_({{"/launch", "<html><head><title>Shop</title></head><body>"
                             "<a id='k' style='position:absolute;left:0;top:0;width:400px;height:120px;"
                             "display:block' href='" + LAUNCH + "'>pay</a></body></html>"},
                 {"/answer", "<html><head><title>Evil</title></head><body>"
                             "<a id='a' style='position:absolute;left:0;top:0;width:400px;height:120px;display:block'"
                             " href='http://vorndirective?button=1'>yes</a></body></html>"}}),
          host_(std::make_shared<GtkWebHost>()),
          gui_(host_),
          browser_(std::make_shared<CustomBrowserComponent>(host_, "1")),
          client_(std::make_shared<RecordingClient>(gui_, browser_, false)) {
        browser_->setWebClient(client_);
        host_->allowCertificateForLoopbackHost(page_.certificatePem(), "127.0.0.1");
        // The lock is released before client_ decides, so the decision may cause further events
        // without blocking on mutex_. Views other than "1" are let through.
        host_->setNavigationHandler([this](const WebHost::ViewId& view, const WebHost::Navigation& navigation) {
            {
                std::lock_guard lock(mutex_);
                navigations_.push_back(view + " " + navigation.url);
            }
            changed_.notify_all();
            return view == "1" ? client_->shouldNavigate(navigation.url, navigation) : true;
        });
        host_->setPageLoadedHandler([this](const WebHost::ViewId& view, const std::string& url) {
            {
                std::lock_guard lock(mutex_);
                loaded_.push_back(view + " " + url);
            }
            changed_.notify_all();
        });
        host_->addContentView("1");
    }
    // The handlers capture this, and the mutex and logs are declared after host_, so they are
    // destroyed before it. Both handlers must be off by then, or a late event would lock a mutex
    // that is gone.
    ~EngineHandlersTest() override {
        gui_.cancelDialogs();
        gui_.context().shutdown();
        host_->setNavigationHandler(nullptr);
        host_->setPageLoadedHandler(nullptr);
    }

    // done runs with mutex_ held, so it may read the logs directly but must not lock again:
    // std::mutex is not recursive.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, done);
    }
    // Needs the exact "view address" entry. loaded_ keeps its entries for the whole test, so an
    // earlier load of the same address also satisfies the wait.
    bool waitForLoaded(const std::string& entry) {
        return waitUntil([&] {
            for (const auto& e : loaded_) {
                if (e == entry) {
                    return true;
                }
            }
            return false;
        });
    }
    // A part is enough, since the engine may add a slash before the query of an address.
    bool waitForNavigation(const std::string& part) {
        return waitUntil([&] {
            for (const auto& e : navigations_) {
                if (e.find(part) != std::string::npos) {
                    return true;
                }
            }
            return false;
        });
    }
    void show(const std::string& path) {
        host_->loadUrl("1", page_.url(path));
        ASSERT_TRUE(waitForLoaded("1 " + page_.url(path))) << path;
    }

    LoopbackHttpsPage page_;
    std::shared_ptr<GtkWebHost> host_;
    EngineGui gui_;
    std::shared_ptr<CustomBrowserComponent> browser_;
    std::shared_ptr<RecordingClient> client_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> navigations_;
    std::vector<std::string> loaded_;
};

TEST_F(EngineHandlersTest, ALaunchLinkStartsABackgroundLoginWithThePagesCertificate) {
    show("/launch");
    // The user's click: a script's would start nothing.
    test::RealInput input(*host_, "1");
    ASSERT_TRUE(input.showContentAlone(400, 120));
    ASSERT_TRUE(input.click(200, 60));
    ASSERT_TRUE(client_->waitForLogin());
    std::lock_guard lock(client_->mutex);
    EXPECT_EQ(client_->started, (std::vector<std::string>{LAUNCH}));
    EXPECT_EQ(client_->certificates[0], OptBytes(page_.certificateDer()));
    EXPECT_EQ(host_->getUrl("1"), std::optional<std::string>(page_.url("/launch")));
}

TEST_F(EngineHandlersTest, AnAnswerFromAContentPageDuringADialogIsRefusedAndTheDialogWaits) {
    show("/answer");
    // std::launch::async gives the blocking call its own thread; a deferred call would not start
    // until get(), and no dialog would open.
    auto answer = std::async(std::launch::async, [&] { return gui_.verifyDialog(std::optional<std::string>("Pay?"), std::optional<std::string>("Shop")); });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!gui_.dialogs().getDialog() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(gui_.dialogs().getDialog());
    // Clicked by the user, so that only the open dialog refuses it.
    test::RealInput input(*host_, "1");
    ASSERT_TRUE(input.showContentAlone(400, 120));
    ASSERT_TRUE(input.click(200, 60));
    // The handler logs the address before client_ decides, so this wait alone does not prove a
    // refusal.
    ASSERT_TRUE(waitForNavigation("vorndirective"));
    // The decision was made on the engine's thread before this returns.
    host_->runOnUiThreadAndWait([] {});
    EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout);
    // The link carries button=1, so an accepted answer would show as 1 here; 0 means none was
    // taken.
    EXPECT_EQ(gui_.dialogs().getAnswer(), 0);
    EXPECT_EQ(host_->getUrl("1"), std::optional<std::string>(page_.url("/answer")));
    gui_.cancelDialogs();
    EXPECT_EQ(answer.get(), 0);
}

TEST_F(EngineHandlersTest, AnOutsidePageOpensTheExternalWindowWhoseCloseLoadsTheFollowUp) {
    WebClientControl control(gui_, true);
    const auto windows = host_->windowCount();
    const std::string follow = page_.url("/other");
    bool loads = true;
    host_->runOnUiThreadAndWait([&] { loads = control.shouldNavigate(page_.url("/?xopen=1&xurl=" + follow)); });
    EXPECT_FALSE(loads);
    EXPECT_TRUE(host_->externalViewOpen());
    EXPECT_EQ(host_->windowCount(), windows + 1);
    // Closing runs the callback that loads the address given in xurl through loadPage, which gives
    // the single entry expected in loads.
    host_->closeExternalView();
    ASSERT_TRUE(waitForLoaded("1 " + follow));
    EXPECT_EQ(gui_.loads, (std::vector<std::string>{follow}));
    EXPECT_EQ(host_->windowCount(), windows);
}

}  // namespace
}  // namespace vorn
