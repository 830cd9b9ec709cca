/*
 * Checks the external web view: a session opens a page in the host's view, and waitForResponse or
 * a callback reports when the user closes it. Closing reaches the session through a function the
 * host is given on opening, so the tests play the user by calling it. Waits run on a thread of
 * their own while the test closes the view. The last tests go through the static manager, whose
 * installed view must be reset afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gui/views/HeadlessWebHost.h"
#include "native/SafariViewInterfaceImpl.h"
#include "platform/display/Display.h"
#include "platform/devices/SafariViewManager.h"
#include "platform/interfaces/ScriptedSafariView.h"

namespace vorn {
namespace {

// Keeps every external view's close, so a test can close an older one.
class ManyViewsHost : public HeadlessWebHost {
public:
    void openExternalView(const std::string& url, std::function<void()> closed) override {
        std::lock_guard lock(mutex);
        urls.push_back(url);
        closes.push_back(std::move(closed));
    }
    // The function is copied under the lock and called after it is released. It may call back into
    // the host, and opening a view from there while the lock is held would block for good. The
    // copy leaves the list as it was, so indexes stay valid.
    void close(std::size_t index) {
        std::function<void()> closed;
        {
            std::lock_guard lock(mutex);
            closed = closes.at(index);
        }
        closed();
    }
    // Guards both lists, which grow together: closes[i] belongs to urls[i].
    std::mutex mutex;
    std::vector<std::string> urls;
    std::vector<std::function<void()>> closes;
};

class SafariViewTest : public ::testing::Test {
protected:
    void SetUp() override { Display::ref.set(nullptr); }
    // Runs what the host's thread has queued.
    void settle() { host->runOnUiThreadAndWait([] {}); }

    // Declared before the view, so it is destroyed after it; the view's function reads this member
    // whenever it needs the host.
    std::shared_ptr<HeadlessWebHost> host = std::make_shared<HeadlessWebHost>();
    SafariViewInterfaceImpl view{[this] { return std::static_pointer_cast<WebHost>(host); }};
};

TEST_F(SafariViewTest, AWebPageIsShownInTheHostsViewAndTheWaitEndsWhenTheUserClosesIt) {
    EXPECT_TRUE(view.isSupported());
    view.initSessionWithUrl("https://sign-in.example/start?x=1");
    settle();
    EXPECT_EQ(host->externalViewUrl(), "https://sign-in.example/start?x=1");
    std::atomic<bool> returned{false};
    // Starts with a value so that an empty answer can only come from the wait itself.
    std::optional<std::string> answer = "unset";
    std::thread waiter([&] {
        answer = view.waitForResponse();
        returned = true;
    });
    // The close may come before or after the waiter has begun to wait; the wait has to end in both
    // orders.
    host->closeExternalView();
    waiter.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(answer, std::nullopt);
    // Closed before the wait: it returns at once.
    EXPECT_EQ(view.waitForResponse(), std::nullopt);
}

TEST_F(SafariViewTest, OnlyHttpAndHttpsAreShownAndAnythingElseEndsAtOnce) {
    for (const std::string url : {"javascript:alert(1)", "file:///etc/passwd", "/etc/passwd",
                                  "kelmar://callback?authId=QUJD", "", "http://", "vorndirective://vorndirective"}) {
        SCOPED_TRACE(url);
        int finished = 0;
        view.initSessionWithCallback(url, [&] { ++finished; });
        settle();
        EXPECT_EQ(host->externalViewUrl(), std::nullopt);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(view.waitForResponse(), std::nullopt);  // at once
    }
    // The scheme is compared without regard to case.
    EXPECT_TRUE(SafariViewInterfaceImpl::isShowable("HTTP://site.example/"));
    EXPECT_TRUE(SafariViewInterfaceImpl::isShowable("http://site.example/"));
}

TEST_F(SafariViewTest, ACallerOnTheUiThreadIsRefusedTheWaitAndGetsTheCallback) {
    view.initSessionWithUrl("https://sign-in.example/");
    settle();
    // The close is delivered on the UI thread, so a wait there would block the very thread that
    // has to end it. The exception travels through the host back to the caller.
    EXPECT_THROW(host->runOnUiThreadAndWait([&] { view.waitForResponse(); }), std::logic_error);

    int finished = 0;
    host->runOnUiThreadAndWait([&] { view.initSessionWithCallback("https://sign-in.example/two", [&] { ++finished; }); });
    settle();
    // Opening the page must not run the callback; it runs after the close below.
    EXPECT_EQ(finished, 0);
    host->closeExternalView();
    settle();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view.waitForResponse(), std::nullopt);
}

TEST(SafariViewSessions, TheSecondSessionsWaitEndsOnlyWithTheSecondClose) {
    auto host = std::make_shared<ManyViewsHost>();
    SafariViewInterfaceImpl view([host] { return std::static_pointer_cast<WebHost>(host); });
    view.initSessionWithUrl("https://one.example/");
    view.initSessionWithUrl("https://two.example/");
    ASSERT_EQ(host->urls, (std::vector<std::string>{"https://one.example/", "https://two.example/"}));
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        view.waitForResponse();
        returned = true;
    });
    // Closes in the order of opening, so the session has to tell a close of the replaced view from
    // one of its current view.
    host->close(0);  // the older view: the wait goes on
    host->close(1);
    waiter.join();
    EXPECT_TRUE(returned);
}

TEST(SafariViewSessions, WithoutAHostNothingIsShownAndTheDefaultsEndAtOnce) {
    // The function gives a null host. The callback then runs before initSessionWithCallback
    // returns, so there is nothing to settle.
    SafariViewInterfaceImpl view([] { return std::shared_ptr<WebHost>(); });
    EXPECT_FALSE(view.isSupported());
    int finished = 0;
    view.initSessionWithCallback("https://site.example/", [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view.waitForResponse(), std::nullopt);

    // With no view installed, open and close have nothing to act on and the wait returns at once
    // with no value.
    SafariViewManager::ref.set(nullptr);
    SafariViewManager::forgetNative();
    SafariViewManager::open("https://site.example/");
    EXPECT_EQ(SafariViewManager::waitUntilFinish(), std::nullopt);
    SafariViewManager::close();
}

TEST(SafariViewSessions, TheHeadlessViewClosesOnCue) {
    auto fake = std::make_shared<ScriptedSafariView>();
    SafariViewManager::ref.set(fake);
    SafariViewManager::open("https://site.example/");
    std::thread waiter([] { EXPECT_EQ(SafariViewManager::waitUntilFinish(), std::nullopt); });
    // Waits until the other thread is really inside the wait, so that the close ends a running
    // wait.
    while (!fake->isWaiting()) {
        std::this_thread::yield();
    }
    fake->userCloses();
    waiter.join();
    SafariViewManager::close();
    EXPECT_EQ(fake->shown(), std::vector<std::string>{"https://site.example/"});
    EXPECT_EQ(fake->destroyed(), 1);
    // Uninstalls the view, as the reference is static and would reach later tests.
    SafariViewManager::ref.set(nullptr);
}

}  // namespace
}  // namespace vorn
