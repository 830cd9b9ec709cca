/*
 * Runs QRNativeAction against a scripted scanner on a fake clock, so a scan of 60 seconds takes no
 * real time. The action's waits go to a sleeper that moves the clock forward, and the scanner
 * reads the same clock to decide when its status changes. Time therefore passes only through the
 * action's own waits, which makes the end time of a run exact. The tests then check the status,
 * the text, the clock and how often the scanner was released.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/devices/QRNativeAction.h"
#include "platform/display/Display.h"
#include "platform/run/FakeClock.h"

namespace vorn {
namespace {

// A scanner whose status follows a script of the clock: `at` ms after the
// start it turns to `to`, with the text given.
class ScriptedScanner : public IQRNativeCalls {
public:
    // `at` is compared with the clock's own reading, not with the time since initView, so the
    // script fits only a clock that stands at 0 when the run begins.
    ScriptedScanner(std::shared_ptr<FakeClock> clock, std::int64_t at, std::int32_t to,
                    std::optional<std::string> text = std::nullopt, bool givesView = true)
        : clock_(std::move(clock)), at_(at), to_(to), text_(std::move(text)), givesView_(givesView) {}

    bool isSupported() override { return true; }
    // The status turns to SCANNING even when no view is given, so a run without a view still polls
    // a scanner that appears to be working.
    std::shared_ptr<PeerComponent> initView(std::int32_t width, std::int32_t height) override {
        ++views;
        askedWidth = width;
        askedHeight = height;
        status_ = SCANNING;
        return givesView_ ? std::make_shared<PeerComponent>(7, "ScanView") : nullptr;
    }
    // Only counts. The status stays as it was, so a release can't change what a later poll
    // reports.
    void destroy() override { ++destroys; }
    std::int32_t getStatus() override {
        ++polls;
        // 0 switches the failure off; otherwise that poll and each one after it throws.
        if (failAtPoll > 0 && polls >= failAtPoll) {
            throw std::runtime_error("scanner gone");
        }
        // Only a scan in progress follows the script: before initView the status stays NO_VIEW,
        // and once it has turned to `to` it no longer depends on the clock.
        if (status_ == SCANNING && clock_->nowMillis() >= at_) {
            status_ = to_;
        }
        return status_;
    }
    std::optional<std::string> getResult() override { return status_ == DECODED ? text_ : std::nullopt; }

    int views = 0;
    int destroys = 0;
    int polls = 0;
    int failAtPoll = 0;
    std::int32_t askedWidth = 0;
    std::int32_t askedHeight = 0;

private:
    std::shared_ptr<FakeClock> clock_;
    std::int64_t at_;
    std::int32_t to_;
    std::optional<std::string> text_;
    bool givesView_;
    std::int32_t status_ = NO_VIEW;
};

class QRNativeActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Display::ref.set(nullptr);  // the dispatch tasks run at once
        container->setWidth(404);
        container->setHeight(604);
    }
    // Declared before the sleeper, whose initializer uses it: members are initialized in the order
    // of their declaration.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<AdvancingSleeper> sleeper = std::make_shared<AdvancingSleeper>(clock);
    std::shared_ptr<Container> container = std::make_shared<Container>();
};

TEST_F(QRNativeActionTest, EachEndOfTheScanGivesItsStatusAndText) {
    // at, to and text write the scanner's script; status, result and ended are what the action
    // must report. With at = 3050 the poll at 3000 still sees SCANNING, and the next one at 3200
    // finds the code.
    struct Row {
        const char* name;
        std::int64_t at;
        std::int32_t to;
        std::optional<std::string> text;
        std::int32_t status;
        std::optional<std::string> result;
        std::int64_t ended;  // on the clock
    };
    const std::string url = "kelmar://callback?authId=QUJD";
    const std::vector<Row> rows = {
        {"read after 3 s", 3000, IQRNativeCalls::DECODED, url, IQRNativeCalls::DECODED, url, 3000},
        {"read between polls", 3050, IQRNativeCalls::DECODED, url, IQRNativeCalls::DECODED, url, 3200},
        {"read at once", 0, IQRNativeCalls::DECODED, url, IQRNativeCalls::DECODED, url, 0},
        {"given up", 1000, IQRNativeCalls::CANCELLED, std::nullopt, IQRNativeCalls::CANCELLED, std::nullopt, 1000},
        {"no code in the picture", 1000, IQRNativeCalls::NO_CODE, std::nullopt, IQRNativeCalls::NO_CODE, std::nullopt,
         1000},
        {"nothing read", 1'000'000, IQRNativeCalls::DECODED, url, IQRNativeCalls::SCANNING, std::nullopt, 60000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one clock, and the row before has moved it on.
        clock->set(0);
        auto scanner = std::make_shared<ScriptedScanner>(clock, row.at, row.to, row.text);
        // A new container for each row, because the view stays in it after the run and exactly one
        // component is expected below.
        auto preview = std::make_shared<Container>();
        preview->setWidth(404);
        preview->setHeight(604);
        QRNativeAction action(scanner, preview, sleeper);
        action.run();
        EXPECT_EQ(action.getStatus(), row.status);
        EXPECT_EQ(action.getResult(), row.result);
        // The row with at = 0 ends at 0, which shows that the first poll comes before the first
        // wait.
        EXPECT_EQ(clock->nowMillis(), row.ended);
        EXPECT_EQ(scanner->views, 1);
        EXPECT_EQ(scanner->destroys, 1);  // released
        // The view is asked for 4 less than the container each way: 404 gives 400 and 604 gives
        // 600.
        EXPECT_EQ(scanner->askedWidth, 400);
        EXPECT_EQ(scanner->askedHeight, 600);
        ASSERT_EQ(preview->getComponentCount(), 1u);
        const auto view = preview->getComponentAt(0);
        EXPECT_EQ(view->getName(), std::string("PeerComponent"));
        EXPECT_EQ(view->getUIID(), "Peer");
    }
}

TEST_F(QRNativeActionTest, TheWaitPollsEvery200MsAndEndsAt60000Ms) {
    auto scanner = std::make_shared<ScriptedScanner>(clock, 1'000'000, IQRNativeCalls::DECODED);
    QRNativeAction action(scanner, container, sleeper);
    action.run();
    // 300 waits of 200 ms make up the 60000 ms.
    EXPECT_EQ(sleeper->requests().size(), 300u);
    for (const auto wait : sleeper->requests()) {
        ASSERT_EQ(wait, 200);
    }
    EXPECT_EQ(clock->nowMillis(), 60000);
}

// Calls stop once the clock has reached a time.
class StopAt : public AdvancingSleeper {
public:
    StopAt(std::shared_ptr<FakeClock> clock, std::int64_t at) : AdvancingSleeper(clock), clock_(clock), at_(at) {}
    // Sleeps first, so the check sees the time after the wait. The stop then comes from inside the
    // action's own wait, on the same thread, and stoppedAt keeps it to a single call.
    void sleepMillis(std::int64_t millis) override {
        AdvancingSleeper::sleepMillis(millis);
        if (action != nullptr && stoppedAt < 0 && clock_->nowMillis() >= at_) {
            stoppedAt = clock_->nowMillis();
            action->stop();
        }
    }
    // Set after construction, since the action takes this sleeper in its constructor. It is not
    // owned, and while it is null the sleeper only sleeps.
    QRNativeAction* action = nullptr;
    std::int64_t stoppedAt = -1;

private:
    std::shared_ptr<FakeClock> clock_;
    std::int64_t at_;
};

TEST_F(QRNativeActionTest, AStopEndsTheWaitAtItsNextPollAndReleasesTheView) {
    auto scanner = std::make_shared<ScriptedScanner>(clock, 1'000'000, IQRNativeCalls::DECODED);
    auto stopping = std::make_shared<StopAt>(clock, 2500);
    QRNativeAction action(scanner, container, stopping);
    stopping->action = &action;
    action.run();
    // The clock moves in steps of 200: 2400 is still short of 2500, so the stop falls at 2600.
    EXPECT_EQ(stopping->stoppedAt, 2600);
    EXPECT_LE(clock->nowMillis() - stopping->stoppedAt, 200);
    // A stop has no status of its own; the action keeps the last one it polled.
    EXPECT_EQ(action.getStatus(), IQRNativeCalls::SCANNING);
    EXPECT_FALSE(action.getResult());
    EXPECT_EQ(scanner->destroys, 2);  // the stop's and the run's; the second finds nothing on a real scanner

    action.stop();  // after the end: only a release
    EXPECT_EQ(scanner->destroys, 3);
    EXPECT_EQ(action.getStatus(), IQRNativeCalls::SCANNING);
}

TEST_F(QRNativeActionTest, AScannerWithoutAViewRunsToTheTimeOut) {
    auto scanner = std::make_shared<ScriptedScanner>(clock, 1'000'000, IQRNativeCalls::DECODED, std::nullopt, false);
    QRNativeAction action(scanner, container, sleeper);
    action.run();
    EXPECT_EQ(container->getComponentCount(), 0u);
    EXPECT_EQ(clock->nowMillis(), 60000);
    EXPECT_EQ(action.getStatus(), IQRNativeCalls::SCANNING);
    // The release does not depend on a view having been given.
    EXPECT_EQ(scanner->destroys, 1);
}

TEST_F(QRNativeActionTest, TheScannerIsReleasedWhenTheWaitFails) {
    auto scanner = std::make_shared<ScriptedScanner>(clock, 1'000'000, IQRNativeCalls::DECODED);
    // The first two polls report SCANNING and the third throws, so the failure comes in the middle
    // of the wait.
    scanner->failAtPoll = 3;
    QRNativeAction action(scanner, container, sleeper);
    // The exception leaves run, so the scanner has to be released on that path too.
    EXPECT_THROW(action.run(), std::runtime_error);
    EXPECT_EQ(scanner->destroys, 1);
    EXPECT_EQ(action.getStatus(), 0);
}

}  // namespace
}  // namespace vorn
