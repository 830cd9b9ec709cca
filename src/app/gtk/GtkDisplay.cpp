/*
 * Runs the display's tasks on the GTK main context and turns window and signal events into calls
 * on the lifecycle driver. Tasks from other threads are posted to that context, and a task that
 * blocks is moved to a worker while a nested loop keeps serving it. A close request and a
 * termination signal take the same path: open dialogs are closed, then an idle callback ends the
 * lifecycle. The gate is shared with queued tasks, so a failing one can find out whether the
 * display still exists.
 */
#include "app/gtk/GtkDisplay.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <atomic>
#include <csignal>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

#include "foundation/log/Log.h"
#include "gui/gtk/GtkUiThread.h"
#include "platform/run/LifecycleDriver.h"
#include "platform/display/ModalDialog.h"

namespace vorn {
namespace {

constexpr const char* TAG = "GtkDisplay";

gboolean terminateLater(gpointer data) {
    static_cast<LifecycleDriver*>(data)->terminate();
    // Removing the source makes this a one-shot callback.
    return G_SOURCE_REMOVE;
}

// A modal dialog's loop may be the one that heard it: the dialogs end first,
// and the lifecycle ends from the loop below them, since a thread the dialog
// holds up may hold what the end waits for.
void endApplication(LifecycleDriver& driver) {
    if (const auto dialog = ModalDialog::ref.get()) {
        dialog->closeForGood();
    }
    g_idle_add(&terminateLater, &driver);
}

gboolean onSignal(gpointer data) {
    Log::i(TAG, "termination signal");
    endApplication(*static_cast<LifecycleDriver*>(data));
    // The source stays, so a later signal is heard too and the id in signalSources_ remains valid
    // for g_source_remove.
    return G_SOURCE_CONTINUE;
}

}  // namespace

// Held by the display and by each task callSerially queues. The pointer is read and cleared only
// under the mutex, and it guards the error report alone: a task still in the queue runs even when
// the pointer is null.
struct GtkDisplay::Gate {
    std::mutex mutex;
    GtkDisplay* display = nullptr;
};

// The main window's state as the lifecycle sees it: in the background while
// minimised or hidden, else in the foreground; only changes reach the driver.
class GtkDisplay::WindowWatch {
public:
    WindowWatch(GtkWindow* window, LifecycleDriver& driver) : window_(window), driver_(driver) {
        // Own references keep the window, and later its surface, alive until the destructor has
        // disconnected the handlers.
        g_object_ref(window_);
        g_signal_connect(window_, "close-request", G_CALLBACK(&WindowWatch::onCloseRequest), this);
        g_signal_connect(window_, "notify::visible", G_CALLBACK(&WindowWatch::onChange), this);
        g_signal_connect(window_, "realize", G_CALLBACK(&WindowWatch::onRealize), this);
        // A window has a surface only once it is realized. One realized earlier sends no signal
        // for it now, so its surface is picked up here.
        if (gtk_widget_get_realized(GTK_WIDGET(window_))) {
            watchSurface();
        }
    }
    // The handlers carry `this` as their data, so they have to go before the object does;
    // disconnecting by that data leaves other listeners of the window alone.
    ~WindowWatch() {
        if (surface_ != nullptr) {
            g_signal_handlers_disconnect_by_data(surface_, this);
            g_object_unref(surface_);
        }
        g_signal_handlers_disconnect_by_data(window_, this);
        g_object_unref(window_);
    }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

private:
    static gboolean onCloseRequest(GtkWindow* /*window*/, gpointer data) {
        // The window stays until the lifecycle has ended; the program closes it.
        endApplication(static_cast<WindowWatch*>(data)->driver_);
        // TRUE stops GTK's default handling, which would destroy the window.
        return TRUE;
    }
    static void onRealize(GtkWidget* /*widget*/, gpointer data) { static_cast<WindowWatch*>(data)->watchSurface(); }
    static void onChange(GObject* /*object*/, GParamSpec* /*spec*/, gpointer data) {
        static_cast<WindowWatch*>(data)->update();
    }

    void watchSurface() {
        if (surface_ != nullptr) {
            return;
        }
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
        if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) {
            return;
        }
        surface_ = surface;
        g_object_ref(surface_);
        g_signal_connect(surface_, "notify::state", G_CALLBACK(&WindowWatch::onChange), this);
    }

    void update() {
        // Hiding the window while the program ends must not count as going to the background.
        if (driver_.isTerminated()) {
            return;
        }
        bool minimised = false;
        if (surface_ != nullptr) {
            minimised = (gdk_toplevel_get_state(GDK_TOPLEVEL(surface_)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
        }
        const bool background = minimised || !gtk_widget_get_visible(GTK_WIDGET(window_));
        // The state also changes for other reasons: maximising a visible window gives background
        // == false again, and the driver hears nothing.
        if (background == background_) {
            return;
        }
        background_ = background;
        if (background) {
            driver_.enterBackground();
        } else {
            driver_.enterForeground();
        }
    }

    GtkWindow* window_;
    GdkSurface* surface_ = nullptr;
    LifecycleDriver& driver_;
    // The foreground is assumed at the start, so a window that is first shown reports no change.
    bool background_ = false;
};

GtkDisplay::GtkDisplay() : gate_(std::make_shared<Gate>()) {
    GtkUiThread::ensureStarted();
    gate_->display = this;
}

GtkDisplay::~GtkDisplay() {
    // Timers and workers end while the GTK thread can still serve them. Then the gate closes, and
    // last the window watch is released on the GTK thread, where its signals and references
    // belong.
    stopTimers();
    joinThreads();  // workers may still hand tasks to the main context
    {
        std::lock_guard lock(gate_->mutex);
        gate_->display = nullptr;
    }
    try {
        GtkUiThread::runAndWait([this] {
            unwatchTerminationSignals();
            window_.reset();
        });
    } catch (...) {
        Log::e(TAG, "releasing the window failed");
    }
}

bool GtkDisplay::isEdt() const { return GtkUiThread::isCurrent(); }

void GtkDisplay::callSeriallyAndWait(std::function<void()> task) {
    if (isEdt()) {
        task();
        return;
    }
    // A packaged_task can only be moved while std::function needs a copyable callable, hence the
    // shared pointer.
    auto job = std::make_shared<std::packaged_task<void()>>(std::move(task));
    std::future<void> done = job->get_future();
    // Straight to the main context: the caller sees the task's error itself.
    GtkUiThread::post([job] { (*job)(); });
    // Rethrows here what the task threw on the GTK thread.
    done.get();
}

void GtkDisplay::callSerially(std::function<void()> task) {
    GtkUiThread::post([gate = gate_, task = std::move(task)] {
        try {
            task();
        } catch (...) {
            // The lock is held through the report, so the destructor cannot pass its own gate step
            // while the display is in use.
            std::lock_guard lock(gate->mutex);
            if (gate->display != nullptr) {
                gate->display->reportTaskError(std::current_exception());
            } else {
                Log::e(TAG, "a task failed after the display ended");
            }
        }
    });
}

void GtkDisplay::invokeAndBlock(std::function<void()> task) {
    if (!isEdt()) {
        task();
        return;
    }
    std::atomic<bool> done{false};
    std::exception_ptr error;
    GMainContext* context = g_main_context_default();
    // The worker uses this frame's variables by reference, which holds because it is joined before
    // the function returns or rethrows.
    std::thread worker([&] {
        try {
            task();
        } catch (...) {
            error = std::current_exception();
        }
        // Set after `error`, so a loop that sees true also finds the exception in place.
        done = true;
        // Stays signalled until the nested loop next polls, so it is never missed.
        g_main_context_wakeup(context);
    });
    // TRUE lets each iteration sleep until there is an event. Other tasks may run in here, so
    // callers must expect state to change during the call.
    while (!done) {
        g_main_context_iteration(context, TRUE);
    }
    worker.join();
    if (error) {
        std::rethrow_exception(error);
    }
}

void GtkDisplay::watchWindow(GtkWindow* window, LifecycleDriver& driver) {
    // The new watch is built before the old one is released; each disconnects only its own
    // handlers, so the order does no harm even for the same window.
    window_ = std::make_shared<WindowWatch>(window, driver);
}

void GtkDisplay::watchTerminationSignals(LifecycleDriver& driver) {
    // Without this a second call would lose the ids of the first sources, which would then go on
    // calling the old driver.
    unwatchTerminationSignals();
    signalSources_[0] = g_unix_signal_add(SIGTERM, &onSignal, &driver);
    signalSources_[1] = g_unix_signal_add(SIGINT, &onSignal, &driver);
}

void GtkDisplay::unwatchTerminationSignals() {
    for (unsigned& source : signalSources_) {
        if (source != 0) {
            g_source_remove(source);
            // A zero marks the slot as empty, so the call from the destructor after an explicit
            // one does not remove an id twice.
            source = 0;
        }
    }
}

}  // namespace vorn
