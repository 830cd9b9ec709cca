#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "gui/gtk/GtkUiThread.h"
#include "gui/gtk/GtkWebHost.h"

namespace vorn {
namespace {

// The end of a process that showed pages on a thread GTK started: the loop
// stops behind the queued work, nothing more reaches the stopped thread, and
// the exit handlers that follow run without a loop beside them. The run is
// in a process of its own (the stop is for good).
void showStopAndExit() {
    {
        GtkWebHost host;
        host.addContentView("1");
        host.loadHtml(WebHost::ViewId(WebHost::CONTROL_VIEW), "<html><body>control</body></html>");
        host.loadHtml("1", "<html><body>content</body></html>");
        (void)host.getTitle("1");  // waits for the queued loads
    }
    bool ranBefore = false;
    GtkUiThread::post([&ranBefore] { ranBefore = true; });
    GtkUiThread::stop();
    bool refused = false;
    try {
        GtkUiThread::runAndWait([] {});
    } catch (const std::logic_error&) {
        refused = true;
    }
    GtkUiThread::stop();  // a second stop changes nothing
    std::exit(ranBefore && refused ? 0 : 1);
}

TEST(GtkUiThreadDeathTest, AStoppedThreadRanItsQueueRefusesMoreAndTheProcessEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(showStopAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorn
