/*
 * Drives a HeadlessDisplay with real threads and checks where handed-over work runs, in what
 * order, and what becomes of its errors. Work enters from the test thread, a worker or the EDT
 * itself and leaves its results in locals captured by reference, so a test reads them after a
 * latch, a join or a waiting call has shown that the work is done. Latches fix orders that would
 * otherwise depend on timing, which means that a broken display can show up as a hang and not just
 * as a failed check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Latch.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/log/RecordingLogSink.h"

namespace vorn {
namespace {

// A trace that several threads append to.
class Trace {
public:
    void add(std::string step) {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }
    // Returns a copy made under the lock, so the caller can compare or sort it while other threads
    // go on appending.
    std::vector<std::string> steps() const {
        std::lock_guard lock(mutex_);
        return steps_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> steps_;
};

enum class Caller { Worker, Edt };
enum class Call { Serially, SeriallyAndWait, InvokeAndBlock };

// One hand-over and its expected outcome. runsBeforeReturn also steers the test: for a worker
// caller, false means that the EDT is held busy during the call.
struct EdtRow {
    const char* what;
    Caller caller;
    Call call;
    bool runsOnEdt;
    bool runsBeforeReturn;
};

// Where each hand-over runs the task and whether the caller sees it done.
const EdtRow kEdtRows[] = {
    {"callSerially from a worker is queued", Caller::Worker, Call::Serially, true, false},
    {"callSerially on the EDT is queued behind the running task", Caller::Edt, Call::Serially, true, false},
    {"callSeriallyAndWait from a worker waits for the EDT", Caller::Worker, Call::SeriallyAndWait, true, true},
    {"callSeriallyAndWait on the EDT runs at once, no deadlock", Caller::Edt, Call::SeriallyAndWait, true, true},
    {"invokeAndBlock on the EDT runs on a worker and waits", Caller::Edt, Call::InvokeAndBlock, false, true},
    {"invokeAndBlock elsewhere runs on the calling thread", Caller::Worker, Call::InvokeAndBlock, false, true},
};

// The calling thread runs handOver, which passes on a task and looks at once whether it has run.
// In the first row the EDT is held, callSerially returns with ran still closed, then handedOver
// opens and the EDT runs the task: onEdt is true, doneBeforeReturn false.
TEST(DispatchThreadTest, EachHandOverRunsWhereAndWhenItShould) {
    for (const EdtRow& row : kEdtRows) {
        SCOPED_TRACE(row.what);
        Latch handedOver;  // both outlive the display, whose thread may still touch them
        Latch ran;
        HeadlessDisplay display;
        bool onEdt = false;
        bool onCaller = false;
        bool doneBeforeReturn = false;
        auto handOver = [&] {
            const std::thread::id caller = std::this_thread::get_id();
            // The id is copied because a queued task runs after handOver has returned, when that
            // local is gone. The other captures belong to the loop body, which waits for ran.
            auto task = [&, caller] {
                onEdt = display.isEdt();
                onCaller = std::this_thread::get_id() == caller;
                // Opened last, so that the flags set above are visible to the test thread once
                // ran.wait() returns.
                ran.open();
            };
            switch (row.call) {
                case Call::Serially:
                    display.callSerially(task);
                    break;
                case Call::SeriallyAndWait:
                    display.callSeriallyAndWait(task);
                    break;
                case Call::InvokeAndBlock:
                    display.invokeAndBlock(task);
                    break;
            }
            doneBeforeReturn = ran.isOpen();
        };
        if (row.caller == Caller::Edt) {
            // Here handOver is itself a task on the EDT. Work it queues cannot start before it
            // ends, so no holding latch is needed.
            display.callSeriallyAndWait(handOver);
        } else if (!row.runsBeforeReturn) {
            // The EDT is kept busy meanwhile, so the task cannot run before the call returns.
            display.callSerially([&] { handedOver.wait(); });
            std::thread worker([&] {
                handOver();
                // Opened after handOver has stored doneBeforeReturn; any earlier, the EDT could
                // run the task before that look.
                handedOver.open();
            });
            worker.join();
        } else {
            std::thread worker(handOver);
            worker.join();
        }
        ran.wait();
        EXPECT_EQ(onEdt, row.runsOnEdt);
        EXPECT_EQ(doneBeforeReturn, row.runsBeforeReturn);
        // onEdt being false leaves open which other thread ran the task: a worker must run it
        // itself, the EDT must give it away.
        if (row.call == Call::InvokeAndBlock) {
            EXPECT_EQ(onCaller, row.caller == Caller::Worker);
        }
    }
}

TEST(DispatchThreadTest, InvokeAndBlockKeepsServingTheQueueAndNests) {
    Trace trace;
    Latch outerWaiting;
    Latch release;
    Latch finished;
    HeadlessDisplay display;  // ends first: its thread may still touch the latches
    display.callSerially([&] {
        trace.add("outer start");
        display.invokeAndBlock([&] {
            trace.add("outer worker waits");
            outerWaiting.open();
            // The tap is what opens this latch, so if invokeAndBlock held up the queue, the test
            // would hang here.
            release.wait();
            trace.add("outer worker ends");
        });
        trace.add("outer returns");
        finished.open();
    });
    // Without this wait the tap could run before the outer worker has recorded its first step.
    outerWaiting.wait();
    // A tap while the outer worker blocks: it runs on the EDT and blocks itself.
    display.callSerially([&] {
        trace.add("tap on " + std::string(display.isEdt() ? "EDT" : "other"));
        display.invokeAndBlock([&] { trace.add("inner worker"); });
        trace.add("tap returns");
        // Opened after the tap's last step is recorded, which puts "tap returns" before "outer
        // worker ends".
        release.open();
    });
    finished.wait();
    EXPECT_EQ(trace.steps(), (std::vector<std::string>{"outer start", "outer worker waits", "tap on EDT",
                                                       "inner worker", "tap returns", "outer worker ends",
                                                       "outer returns"}));
}

// The exception crosses from the worker to the EDT and keeps its type, as the catch clause
// requires. The outer waiting call makes caught readable afterwards.
TEST(DispatchThreadTest, InvokeAndBlockHandsTheWorkersErrorToTheCaller) {
    HeadlessDisplay display;
    std::string caught;
    display.callSeriallyAndWait([&] {
        try {
            display.invokeAndBlock([] { throw std::runtime_error("scan failed"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    });
    EXPECT_EQ(caught, "scan failed");
}

TEST(DispatchThreadTest, ErrorHandlersSeeTaskErrorsInOrderUntilOneConsumes) {
    auto sink = std::make_shared<RecordingLogSink>();
    LogSink::ref.set(sink);
    HeadlessDisplay display;
    std::vector<std::string> seen;
    display.addEdtErrorHandler([&](Display::EdtError& error) { seen.push_back("first: " + error.message()); });
    display.addEdtErrorHandler([&](Display::EdtError& error) {
        seen.push_back("second: " + error.message());
        if (error.message() == "consumed") {
            error.consume();
        }
    });
    display.addEdtErrorHandler([&](Display::EdtError& error) { seen.push_back("third: " + error.message()); });
    display.callSerially([] { throw std::runtime_error("consumed"); });
    display.callSerially([] { throw std::runtime_error("left"); });
    bool nextRan = false;
    // Queued behind both throwing tasks, so its return means that their handlers are finished and
    // seen can be read without a lock.
    display.callSeriallyAndWait([&] { nextRan = true; });
    // Reset before the checks, because a failing ASSERT leaves the test at once and the shared
    // sink would stay in place.
    LogSink::ref.set(nullptr);

    EXPECT_TRUE(nextRan);  // the loop goes on
    EXPECT_EQ(seen, (std::vector<std::string>{"first: consumed", "second: consumed", "first: left", "second: left",
                                              "third: left"}));
    // Only the unconsumed error is logged, once.
    ASSERT_EQ(sink->lines().size(), 1u);
    EXPECT_EQ(sink->lines()[0].text, "[Display]: Error on the dispatch thread: left\n");
}

TEST(DispatchThreadTest, AThrowingErrorHandlerDoesNotStopTheLoop) {
    HeadlessDisplay display;
    display.addEdtErrorHandler([](Display::EdtError&) { throw std::logic_error("handler broken"); });
    display.callSerially([] { throw 42; });  // not even a std::exception
    bool ran = false;
    // Runs only if the loop got past both the thrown int and the handler's own exception.
    display.callSeriallyAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(DispatchThreadTest, NamedThreadsRunUnderTheirNameAndAreJoined) {
    HeadlessDisplay display;
    Trace trace;
    display.startThread("Splash screen Async", [&] { trace.add(Display::currentThreadName()); });
    display.startThread("Thread 0", [&] {
        trace.add(Display::currentThreadName());
        throw std::runtime_error("ends the thread, nothing else");
    });
    display.joinThreads();
    std::vector<std::string> names = trace.steps();
    // The two threads run side by side, so the order of their entries is open.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Splash screen Async", "Thread 0"}));
    EXPECT_EQ(Display::currentThreadName(), "");
}

TEST(DispatchThreadTest, TheBackgroundQueueRunsTasksInOrderOnOneWorker) {
    HeadlessDisplay display;
    std::vector<int> order;
    std::vector<std::thread::id> workers;
    std::mutex mutex;
    for (int i = 0; i < 5; ++i) {
        display.scheduleBackgroundTask([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
            workers.push_back(std::this_thread::get_id());
            // Thrown after recording, so 2 is still in the list, and 3 and 4 show that the queue
            // went on.
            if (i == 2) {
                throw std::runtime_error("the next task still runs");
            }
        });
    }
    display.joinThreads();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(std::count(workers.begin(), workers.end(), workers.front()), 5);
    // The queue starts again after a join.
    display.scheduleBackgroundTask([&] { order.push_back(5); });
    display.joinThreads();
    EXPECT_EQ(order.back(), 5);
}

TEST(DispatchThreadTest, PropertiesBackgroundTasksAndExit) {
    HeadlessDisplay display;
    EXPECT_EQ(display.getProperty("AppVersion", "Unknown"), "Unknown");
    display.setProperty("AppVersion", "1.0");
    display.setProperty("AppVersion", "1.1");
    EXPECT_EQ(display.getProperty("AppVersion", "Unknown"), "1.1");
    EXPECT_FALSE(display.findProperty("AppArg"));

    const std::int64_t first = display.beginBackgroundTask();
    const std::int64_t second = display.beginBackgroundTask();
    EXPECT_NE(first, second);
    display.endBackgroundTask(first);
    EXPECT_EQ(display.openBackgroundTasks(), (std::vector<std::int64_t>{second}));

    EXPECT_TRUE(display.hasCodeScanner());  // never the simulator
    EXPECT_EQ(display.getPlatformName(), "linux");
    EXPECT_TRUE(display.isScreenSaverEnabled());
    display.setScreenSaverEnabled(false);
    EXPECT_FALSE(display.isScreenSaverEnabled());

    EXPECT_FALSE(display.isExitRequested());
    // waitForExit blocks this thread, so the request comes from another. It may arrive before or
    // after the wait begins, and the wait must end in both cases.
    std::thread exiter([&] { display.exitApplication(); });
    display.waitForExit();
    exiter.join();
    EXPECT_TRUE(display.isExitRequested());
}

}  // namespace
}  // namespace vorn
