/*
 * Checks Utils, the waits of CoreUtils and UICallback against the display's dispatch thread, the
 * EDT. Tasks write words to a Trace, and the order of the words is the result; where a race could
 * change it, the test holds the EDT or the poll still until the rest is in place. Long waits run
 * on fake time through recorded sleeps. Queued tasks refer to the tests' locals, so a flush or a
 * join has to finish them before those locals go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "app/forms/UICallback.h"
#include "app/forms/Utils.h"
#include "platform/display/PeerComponent.h"

namespace vorn {
namespace {

using Steps = std::vector<std::string>;

class UtilsTest : public ShellFixture {};

TEST_F(UtilsTest, CallSeriallyRunsAtOnceOrAfterTheGivenPasses) {
    struct Row {
        const char* what;
        std::int32_t passes;
        bool fromEdt;
        Steps expected;
    };
    // "queued" is posted right after the call, from the same thread.
    const Row rows[] = {
        {"0 passes on the EDT: before the call returns", 0, true, {"task", "returned", "queued"}},
        {"0 passes elsewhere: queued", 0, false, {"returned", "task", "queued"}},
        {"1 pass: before what was queued after it", 1, true, {"returned", "task", "queued"}},
        {"2 passes: behind what was queued meanwhile", 2, true, {"returned", "queued", "task"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Trace trace;
        auto call = [&] {
            // With 2 passes the task ends up behind "queued", as if posted again when its first
            // turn comes; with 1 it keeps the place it had at the call.
            Utils::callSerially(row.passes, [&] {
                EXPECT_TRUE(display->isEdt());
                trace.add("task");
            });
            trace.add("returned");
            display->callSerially([&] { trace.add("queued"); });
        };
        std::mutex gate;  // outlives the row's queued tasks
        if (row.fromEdt) {
            onEdt(call);
        } else {
            // The EDT is kept busy meanwhile, so nothing queued can overtake the caller.
            std::unique_lock hold(gate);
            display->callSerially([&gate] { std::lock_guard wait(gate); });
            call();
            // Must come before flush: the EDT is waiting for this mutex, and flush would wait for
            // the EDT for ever.
            hold.unlock();
        }
        flush();
        EXPECT_EQ(trace.take(), row.expected);
    }
}

TEST_F(UtilsTest, WaitForFormPollsEveryTenMillisecondsUpToTheTimeOut) {
    auto form = std::make_shared<Form>();
    form->setName(std::string("HtmlForm"));
    EXPECT_FALSE(Utils::waitForForm(std::string("HtmlForm"), 30));  // no form yet: not shown
    EXPECT_EQ(sleeper->requests(), (std::vector<std::int64_t>{10, 10, 10}));
    onEdt([&] { form->show(); });
    EXPECT_TRUE(Utils::waitForForm(std::string("HtmlForm")));  // at once, without sleeping
    EXPECT_EQ(sleeper->requests().size(), 3u);
    // The trailing blank makes this another name, so the form that is shown does not match.
    EXPECT_FALSE(Utils::waitForForm(std::string("HtmlForm "), 9));  // below one interval: one check
    EXPECT_EQ(sleeper->requests().size(), 3u);
    EXPECT_FALSE(Utils::waitForForm(std::string("InitSplash")));  // 5000 ms: 500 sleeps
    EXPECT_EQ(sleeper->requests().size(), 503u);
    // 30 ms from the first wait and 5000 ms from the one just above.
    EXPECT_EQ(sleeper->total(), 5030);
    EXPECT_FALSE(Utils::waitForForm(std::nullopt, 0));  // a named form is shown
}

// Counts the sleeps; one of them blocks until the test lets it go.
class GateSleeper : public Sleeper {
public:
    explicit GateSleeper(int blockAt) : blockAt_(blockAt) {}
    // Adds the time up without spending it. The call numbered blockAt_ stops until release();
    // earlier and later ones return at once. The wait gives up the mutex, which lets release() and
    // slept() in meanwhile.
    void sleepMillis(std::int64_t millis) override {
        std::unique_lock lock(mutex_);
        slept_ += millis;
        if (++count_ == blockAt_) {
            blocked_ = true;
            // One condition variable serves both directions: this wakes waitUntilBlocked, release
            // wakes the sleeper, and the predicates tell the two apart.
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
    }
    void waitUntilBlocked() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return blocked_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::int64_t slept() const {
        std::lock_guard lock(mutex_);
        return slept_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int blockAt_;
    int count_ = 0;
    std::int64_t slept_ = 0;
    bool blocked_ = false;
    bool released_ = false;
};

TEST_F(UtilsTest, AScanWaitUnderInvokeAndBlockLeavesTheDispatchThreadFreeForATap) {
    auto gate = std::make_shared<GateSleeper>(3);
    CoreUtils::sleeper.set(gate);
    std::atomic<bool> stopped{false};
    Trace trace;
    std::promise<void> ended;
    display->callSerially([&] {
        bool found = true;
        // invokeAndBlock holds up this task but not the EDT, which goes on to run the tap and the
        // release posted below. Were the EDT blocked, the gate would never open and the test would
        // hang rather than fail.
        display->invokeAndBlock([&] {
            // The QR poll: 200 ms up to 60 s.
            found = CoreUtils::waitFor(200, 60000, [&] { return stopped.load(); });
        });
        trace.add(std::string("scan ended, found ") + (found ? "true" : "false"));
        ended.set_value();
    });
    gate->waitUntilBlocked();
    display->callSerially([&] {
        trace.add("tap on the EDT");  // the user stops the scan while it waits
        stopped = true;
    });
    // Queued behind the tap, so stopped is already true when the third sleep ends: the poll then
    // succeeds without a fourth sleep, which gives 3 x 200 = 600 ms.
    display->callSerially([&] { gate->release(); });
    ended.get_future().wait();
    flush();  // the task has returned before its locals go
    EXPECT_EQ(trace.take(), (Steps{"tap on the EDT", "scan ended, found true"}));
    EXPECT_EQ(gate->slept(), 600);  // three polls of fake time

    // Without a tap the wait runs out after 60 s of fake time.
    CoreUtils::sleeper.set(sleeper);
    onEdt([&] {
        stopped = false;
        bool found = true;
        display->invokeAndBlock([&] { found = CoreUtils::waitFor(200, 60000, [&] { return stopped.load(); }); });
        EXPECT_FALSE(found);
    });
    // 60000 / 200 = 300 sleeps. The count starts from none, since the earlier polls went to the
    // gate sleeper.
    EXPECT_EQ(sleeper->requests().size(), 300u);
    EXPECT_EQ(sleeper->total(), 60000);
}

TEST_F(UtilsTest, CallRunsOnAThreadThatTheDisplayJoins) {
    std::atomic<bool> ran{false};
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> elsewhere{false};
    Utils::call([&] {
        elsewhere = std::this_thread::get_id() != caller;
        ran = true;
    });
    // Joined before the flags are read, and before the locals that the thread refers to go away.
    display->joinThreads();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(elsewhere);
}

TEST_F(UtilsTest, NeverTheSimulatorAndNativePeers) {
    EXPECT_FALSE(Utils::isEmulator());
#ifdef VORN_TEST_HOOKS
    display->setSimulatorForTests(true);  // only a test build can pretend
    EXPECT_TRUE(Utils::isEmulator());
    display->setSimulatorForTests(false);
#endif
    EXPECT_EQ(Utils::getNativePeer(nullptr), 0);
    EXPECT_EQ(Utils::getNativePeer(std::make_shared<Component>()), 0);
    // The value needs more than 32 bits, so a handle cut to an int would show.
    EXPECT_EQ(Utils::getNativePeer(std::make_shared<PeerComponent>(0x7f0012345678)), 0x7f0012345678);
}

// Counts the reported errors.
class CountingCallback : public UICallback {
public:
    void exceptionCaught(const std::exception& error) override {
        UICallback::exceptionCaught(error);
        // Stored as a string of its own, since the exception may be gone when the test reads it
        // after the flush.
        caught.push_back(error.what());
    }
    std::vector<std::string> caught;
};

TEST_F(UtilsTest, AThrowingCallbackTaskIsReportedOnceAndTheNextTaskRuns) {
    CountingCallback callback;
    bool unhandled = false;
    // Stands for the EDT's own error handling: if it stays unused, the callback caught the
    // exception before it could leave the task.
    display->addEdtErrorHandler([&](Display::EdtError& error) {
        unhandled = true;
        error.consume();
    });
    Trace trace;
    callback.display([] { throw std::runtime_error("task failed"); });
    callback.display([&] { trace.add("next task"); });
    flush();
    EXPECT_EQ(callback.caught, (std::vector<std::string>{"task failed"}));
    EXPECT_EQ(trace.take(), (Steps{"next task"}));
    EXPECT_FALSE(unhandled);  // it never reached the loop
}

}  // namespace
}  // namespace vorn
