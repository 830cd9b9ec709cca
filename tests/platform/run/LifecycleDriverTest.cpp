/*
 * Feeds application events to a lifecycle driver over a headless display and compares what the
 * lifecycle was told, in which order and on which kind of thread. A test builds the display, a
 * recorder bound to it and the driver over both, raises its events from the test thread, another
 * thread, the dispatch thread or a signal, and then calls runUntilExit. That call returns only
 * because a termination was asked for, so each test arranges one first. The recorded list is read
 * after it.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Latch.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/run/LifecycleDriver.h"
#include "platform/run/TerminationSignals.h"

namespace vorn {
namespace {

// Records each call with the thread kind it came on.
class RecordingLifecycle : public Lifecycle {
public:
    explicit RecordingLifecycle(Display& display) : display_(display) {}
    void run() override { add("run"); }
    void applicationDidFinishLaunching() override { add("finished launching"); }
    void applicationDidEnterBackground() override { add("background"); }
    void applicationWillEnterForeground() override { add("foreground"); }
    void applicationDidBecomeActive() override { add("active"); }
    void applicationWillTerminate() override { add("terminate"); }
    // The answer travels back through handOverUrl: true for an address holding the callback text,
    // false for another one. The call is recorded either way.
    bool shouldApplicationHandleURL(const std::string& url, const std::string& caller) override {
        add("url " + url + " from " + caller);
        return url.find("kelmar://callback") != std::string::npos;
    }
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    // A call that comes on a wrong thread gets a suffix, so an ordinary comparison of the list
    // fails on the thread as well as on the order.
    void add(const std::string& call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call + (display_.isEdt() ? "" : " OFF THE EDT"));
    }
    // Only a reference: the display has to outlive the last recorded call.
    Display& display_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

TEST(LifecycleDriverTest, EveryEventReachesTheLifecycleOnTheDispatchThreadInOrder) {
    auto display = std::make_shared<HeadlessDisplay>();
    auto lifecycle = std::make_shared<RecordingLifecycle>(*display);
    LifecycleDriver driver(display, lifecycle);
    // The launch address is offered to the lifecycle before "finished launching", as the expected
    // list shows.
    driver.launch(std::string("kelmar://callback?authId=1"));
    driver.enterBackground();
    driver.enterForeground();
    EXPECT_TRUE(driver.handOverUrl("kelmar://callback?authId=2"));
    EXPECT_FALSE(driver.handOverUrl("https://elsewhere.test/"));
    driver.terminate();
    driver.terminate();  // once
    driver.runUntilExit();
    EXPECT_EQ(lifecycle->calls(),
              (std::vector<std::string>{"url kelmar://callback?authId=1 from AppArg", "finished launching", "run",
                                        "background", "foreground", "active",
                                        "url kelmar://callback?authId=2 from AppArg",
                                        "url https://elsewhere.test/ from AppArg", "terminate"}));
    // The refused address came last and still replaced the property's value.
    EXPECT_EQ(display->getProperty("AppArg", ""), "https://elsewhere.test/");
    EXPECT_TRUE(display->isExitRequested());
}

TEST(LifecycleDriverTest, TerminationWaitsForWorkerThreadsBeforeTheExit) {
    auto display = std::make_shared<HeadlessDisplay>();
    auto lifecycle = std::make_shared<RecordingLifecycle>(*display);
    LifecycleDriver driver(display, lifecycle);
    driver.launch(std::nullopt);
    Latch release;
    bool written = false;
    display->startThread("table write", [&] {
        release.wait();
        // a worker may still need the dispatch thread while termination waits
        display->callSeriallyAndWait([&] { written = true; });
    });
    // On a thread of its own, so that the test can open the latch and enter runUntilExit even
    // while terminate blocks on the worker.
    std::thread terminator([&] { driver.terminate(); });
    release.open();
    driver.runUntilExit();
    terminator.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(lifecycle->calls().back(), "terminate");
}

TEST(LifecycleDriverTest, TerminationOnTheDispatchThreadExitsToo) {
    auto display = std::make_shared<HeadlessDisplay>();
    auto lifecycle = std::make_shared<RecordingLifecycle>(*display);
    LifecycleDriver driver(display, lifecycle);
    display->callSerially([&] { driver.terminate(); });  // the window's close
    driver.runUntilExit();
    // Nothing was launched, so neither "finished launching" nor "run" may show up.
    EXPECT_EQ(lifecycle->calls(), (std::vector<std::string>{"terminate"}));
}

TEST(LifecycleDriverTest, SigtermAndSigintTerminate) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        auto display = std::make_shared<HeadlessDisplay>();
        auto lifecycle = std::make_shared<RecordingLifecycle>(*display);
        LifecycleDriver driver(display, lifecycle);
        {
            // The callback refers to the driver; the inner scope ends the handling before the
            // driver goes and before the next signal's round.
            TerminationSignals signals([&] { driver.terminate(); });
            // Unhandled, either signal would end the whole test process here.
            ASSERT_EQ(::raise(signal), 0);
            driver.runUntilExit();
        }
        EXPECT_EQ(lifecycle->calls(), (std::vector<std::string>{"terminate"}));
    }
}

}  // namespace
}  // namespace vorn
