#pragma once

#include <functional>
#include <thread>

namespace vorn {

// The one thread of the process that runs GTK: GTK may be used only from the
// thread that initialised it, so every GTK object of the program lives there.
// Either the program's own thread adopts the role (it has called gtk_init and
// runs the main loop itself), or the first user starts a thread that
// initialises GTK and runs the default main loop until the process ends.
class GtkUiThread {
public:
    GtkUiThread() = delete;

    // The calling thread becomes the UI thread; it must have initialised GTK
    // and must run the default main context. Only before any other use.
    static void adoptCurrentThread();

    // Starts the UI thread unless there is one already.
    static void ensureStarted();

    static bool isCurrent();

    // Queues the task on the UI thread (also when called there). An error
    // escaping the task is logged and dropped.
    static void post(std::function<void()> task);

    // Runs the task on the UI thread and returns when it has run; at once when
    // called there. An error of the task reaches the caller.
    static void runAndWait(const std::function<void()>& task);
};

}  // namespace vorn
