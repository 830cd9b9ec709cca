/*
 * Checks that Display runs its tasks one after another on the GTK thread, and that code on that
 * thread can wait for a worker without stalling the queue. Tasks go in through callSerially, which
 * leaves errors to the handlers, or callSeriallyAndWait, which throws them at the waiter.
 * invokeAndBlock is tried from inside such tasks, nested in itself, and from an ordinary thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/gtk/GtkDisplay.h"
#include "gui/gtk/GtkUiThread.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// One display over the process's GTK thread; every wait has a watchdog.
class GtkDisplayTest : public ::testing::Test {
protected:
    GtkDisplay display;
};

TEST_F(GtkDisplayTest, TheDispatchThreadIsTheGtkThread) {
    EXPECT_FALSE(display.isEdt());
    bool onEdt = false;
    bool onGtk = false;
    display.callSeriallyAndWait([&] {
        onEdt = display.isEdt();
        onGtk = GtkUiThread::isCurrent();
    });
    EXPECT_TRUE(onEdt);
    EXPECT_TRUE(onGtk);
}

TEST_F(GtkDisplayTest, TasksRunInOrderAndAnErrorReachesTheHandlersOrTheWaiter) {
    std::vector<int> order;
    // A promise takes one value, so this handler can serve a single error; a second call would
    // make set_value throw.
    std::promise<std::string> handled;
    display.addEdtErrorHandler([&](Display::EdtError& error) {
        error.consume();
        handled.set_value(error.message());
    });
    for (int i = 0; i < 5; ++i) {
        display.callSerially([&order, i] { order.push_back(i); });
    }
    display.callSerially([] { throw std::runtime_error("queued task failed"); });
    auto message = handled.get_future();
    ASSERT_EQ(message.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(message.get(), "queued task failed");
    // An empty task still has to be served after one has thrown, so this also shows that the error
    // did not stop the queue.
    display.callSeriallyAndWait([] {});
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_THROW(display.callSeriallyAndWait([] { throw std::invalid_argument("waited task failed"); }),
                 std::invalid_argument);
}

TEST_F(GtkDisplayTest, InvokeAndBlockKeepsServingTheQueueUntilItsWorkerEnds) {
    // The worker waits for a task it queues itself: without the nested loop
    // this would never end.
    std::atomic<bool> workerOffEdt{false};
    std::atomic<bool> ranAfter{false};
    auto done = std::async(std::launch::async, [&] {
        display.callSeriallyAndWait([&] {
            display.invokeAndBlock([&] {
                workerOffEdt = !display.isEdt();
                display.callSeriallyAndWait([] {});
                std::promise<void> served;
                display.callSerially([&] { served.set_value(); });
                served.get_future().wait();
            });
            ranAfter = true;
        });
    });
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
    done.get();
    EXPECT_TRUE(workerOffEdt);
    EXPECT_TRUE(ranAfter);
}

TEST_F(GtkDisplayTest, InvokeAndBlockNestsAndGivesTheWorkersError) {
    // The vector needs no lock: each push happens in a task on the dispatch thread, and the test
    // reads it after done.get().
    std::vector<std::string> trace;
    auto done = std::async(std::launch::async, [&] {
        display.callSeriallyAndWait([&] {
            // Two loops end up stacked: the outer task blocks here, its loop serves the inner
            // task, and that one blocks in turn while a second loop serves "innermost". Hence
            // "outer end" comes last.
            display.invokeAndBlock([&] {
                display.callSeriallyAndWait([&] {
                    trace.push_back("inner start");
                    display.invokeAndBlock([&] { display.callSeriallyAndWait([&] { trace.push_back("innermost"); }); });
                    trace.push_back("inner end");
                });
            });
            trace.push_back("outer end");
            EXPECT_THROW(display.invokeAndBlock([] { throw std::runtime_error("worker failed"); }), std::runtime_error);
        });
    });
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
    done.get();
    EXPECT_EQ(trace, (std::vector<std::string>{"inner start", "innermost", "inner end", "outer end"}));
}

TEST_F(GtkDisplayTest, OffTheDispatchThreadInvokeAndBlockRunsInPlace) {
    const auto caller = std::this_thread::get_id();
    // A default id stands for no thread, so the comparison also fails if the callback has not run
    // by the time invokeAndBlock returns.
    std::thread::id ran;
    display.invokeAndBlock([&] { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, caller);
}

}  // namespace
}  // namespace vorn
