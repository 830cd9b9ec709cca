#include "gui/gtk/GtkUiThread.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "foundation/log/Log.h"

namespace vorn {
namespace {

constexpr const char* TAG = "GtkUiThread";

// Guards the fields below; held while a task is queued, so that no task gets
// in behind the one that ends the loop.
std::mutex startMutex;
bool started = false;
bool stopped = false;
std::thread::id uiThreadId;
// The loop of a thread started here and its end; none when the program's
// thread took the role. Never freed: the thread outlives every destructor.
GMainLoop* startedLoop = nullptr;
std::promise<void>* loopEnded = nullptr;

gboolean runTask(gpointer data) {
    auto* task = static_cast<std::function<void()>*>(data);
    try {
        (*task)();
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("task failed: ") + error.what());
    } catch (...) {
        Log::e(TAG, "task failed");
    }
    return G_SOURCE_REMOVE;
}

void deleteTask(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

// With startMutex held.
void queue(std::function<void()> task) {
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runTask, new std::function<void()>(std::move(task)), deleteTask);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

void stopAtExit() { GtkUiThread::stop(); }

}  // namespace

void GtkUiThread::adoptCurrentThread() {
    std::lock_guard<std::mutex> lock(startMutex);
    if (started || stopped) {
        throw std::logic_error("the GTK thread is already chosen");
    }
    uiThreadId = std::this_thread::get_id();
    started = true;
}

void GtkUiThread::ensureStarted() {
    std::unique_lock<std::mutex> lock(startMutex);
    if (started || stopped) {
        return;
    }
    std::promise<std::pair<std::thread::id, GMainLoop*>> ready;
    auto readyFuture = ready.get_future();
    auto* ended = new std::promise<void>();
    // Lives until the process ends: GTK cannot be initialised a second time
    // on another thread. Once its loop has ended it only waits: the web
    // engine took it for its main thread, which must not go away.
    std::thread([&ready, ended] {
        GMainContext* context = g_main_context_default();
        g_main_context_acquire(context);
        gtk_init();
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        ready.set_value({std::this_thread::get_id(), loop});
        g_main_loop_run(loop);
        ended->set_value();
        for (;;) {
            pause();
        }
    }).detach();
    const auto [id, loop] = readyFuture.get();
    uiThreadId = id;
    startedLoop = loop;
    loopEnded = ended;
    started = true;
    std::atexit(&stopAtExit);
}

void GtkUiThread::stop() {
    std::future<void> ended;
    {
        std::lock_guard<std::mutex> lock(startMutex);
        const bool running = started && !stopped && startedLoop != nullptr;
        stopped = true;
        if (!running || std::this_thread::get_id() == uiThreadId) {
            return;
        }
        ended = loopEnded->get_future();
        // Behind every task queued so far; they have run when it does.
        queue([] { g_main_loop_quit(startedLoop); });
    }
    ended.wait();
}

bool GtkUiThread::isCurrent() {
    std::lock_guard<std::mutex> lock(startMutex);
    return started && std::this_thread::get_id() == uiThreadId;
}

bool GtkUiThread::enqueue(std::function<void()> task) {
    ensureStarted();
    std::lock_guard<std::mutex> lock(startMutex);
    if (stopped) {
        return false;
    }
    queue(std::move(task));
    return true;
}

void GtkUiThread::post(std::function<void()> task) {
    if (!enqueue(std::move(task))) {
        Log::e(TAG, "task dropped: the GTK thread has stopped");
    }
}

void GtkUiThread::runAndWait(const std::function<void()>& task) {
    if (isCurrent()) {
        task();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    const bool queued = enqueue([done, &task] {
        try {
            task();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    if (!queued) {
        throw std::logic_error("the GTK thread has stopped");
    }
    future.get();
}

}  // namespace vorn
