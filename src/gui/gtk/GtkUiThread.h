#pragma once

#include <functional>
#include <thread>

namespace vorn {

// The one thread of the process that runs GTK: GTK may be used only from the
// thread that initialised it, so every GTK object of the program lives there.
// Either the program's own thread adopts the role (it has called gtk_init and
// runs the main loop itself), or the first user starts a thread that
// initialises GTK and runs the default main loop until `stop`.
class GtkUiThread {
public:
    GtkUiThread() = delete;

    // The calling thread becomes the UI thread; it must have initialised GTK
    // and must run the default main context. Only before any other use.
    static void adoptCurrentThread();

    // Starts the UI thread unless there is one already.
    static void ensureStarted();

    // Ends the main loop of a started UI thread once the tasks queued so far
    // have run, and returns when it has ended; the thread then waits for the
    // process to end without touching GTK. Later tasks are refused and no
    // thread starts any more. Run at exit too, but a process that started
    // the thread calls it before it exits: a loop still running while the
    // libraries' exit handlers go (X's locks first) takes the process down.
    // On the UI thread itself it only refuses later tasks.
    static void stop();

    static bool isCurrent();

    // Queues the task on the UI thread (also when called there). An error
    // escaping the task is logged and dropped; after `stop` the task is
    // logged and dropped.
    static void post(std::function<void()> task);

    // Runs the task on the UI thread and returns when it has run; at once when
    // called there. An error of the task reaches the caller; after `stop` it
    // raises std::logic_error.
    static void runAndWait(const std::function<void()>& task);

private:
    // Queues the task unless the thread has stopped.
    static bool enqueue(std::function<void()> task);
};

}  // namespace vorn
