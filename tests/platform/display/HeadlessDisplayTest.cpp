/*
 * Checks the headless display, which runs queued tasks in order on a dispatch thread of its own.
 * Tasks capture locals of the test by reference, so those locals must outlive the task: the tests
 * either wait for it or destroy the display first.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/display/HeadlessDisplay.h"

namespace vorn {
namespace {

TEST(HeadlessDisplayTest, RunsTasksOnItsOwnThreadAndWaits) {
    HeadlessDisplay display;
    EXPECT_FALSE(display.isEdt());
    bool onEdt = false;
    std::thread::id ranOn;
    display.callSeriallyAndWait([&] {
        onEdt = display.isEdt();
        ranOn = std::this_thread::get_id();
    });
    EXPECT_TRUE(onEdt);
    EXPECT_EQ(ranOn, display.edtId());
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(HeadlessDisplayTest, KeepsOrderAndRunsQueuedTasksBeforeStopping) {
    std::vector<int> order;
    {
        HeadlessDisplay display;
        display.callSerially([&] { order.push_back(1); });
        display.callSerially([&] { order.push_back(2); });
        display.callSeriallyAndWait([&] { order.push_back(3); });
        // The waited task was queued last, so its return proves that the two before it have run as
        // well.
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
        display.callSerially([&] { order.push_back(4); });
    }
    // Nobody waited for task 4; it is in the list only because the destructor ran the queue before
    // returning.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(HeadlessDisplayTest, WaitingFromTheDispatchThreadRunsAtOnce) {
    HeadlessDisplay display;
    int depth = 0;
    display.callSeriallyAndWait([&] {
        display.callSeriallyAndWait([&] { depth = 2; });  // would deadlock if queued
    });
    EXPECT_EQ(depth, 2);
}

TEST(HeadlessDisplayTest, AnErrorOfTheTaskReachesTheWaitingCaller) {
    HeadlessDisplay display;
    EXPECT_THROW(display.callSeriallyAndWait([] { throw std::runtime_error("task failed"); }), std::runtime_error);
    bool ran = false;
    // A second task shows that the dispatch thread survived the exception.
    display.callSeriallyAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vorn
