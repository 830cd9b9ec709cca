#include <gtest/gtest.h>

#include "gui/gtk/GtkUiThread.h"

// The GTK thread's loop ends before the process does: the libraries' exit
// handlers must not run beside it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    vorn::GtkUiThread::stop();
    return status;
}
