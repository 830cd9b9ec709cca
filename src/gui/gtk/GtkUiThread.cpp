#include "gui/gtk/GtkUiThread.h"

#include <gtk/gtk.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "foundation/Log.h"

namespace vorn {
namespace {

constexpr const char* TAG = "GtkUiThread";

std::mutex startMutex;
bool started = false;
std::thread::id uiThreadId;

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

}  // namespace

void GtkUiThread::adoptCurrentThread() {
    std::lock_guard<std::mutex> lock(startMutex);
    if (started) {
        throw std::logic_error("the GTK thread is already chosen");
    }
    uiThreadId = std::this_thread::get_id();
    started = true;
}

void GtkUiThread::ensureStarted() {
    std::unique_lock<std::mutex> lock(startMutex);
    if (started) {
        return;
    }
    std::promise<std::thread::id> ready;
    auto readyFuture = ready.get_future();
    // Lives until the process ends: GTK cannot be initialised a second time
    // on another thread.
    std::thread([&ready] {
        GMainContext* context = g_main_context_default();
        g_main_context_acquire(context);
        gtk_init();
        ready.set_value(std::this_thread::get_id());
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        g_main_loop_run(loop);
    }).detach();
    uiThreadId = readyFuture.get();
    started = true;
}

bool GtkUiThread::isCurrent() {
    std::lock_guard<std::mutex> lock(startMutex);
    return started && std::this_thread::get_id() == uiThreadId;
}

void GtkUiThread::post(std::function<void()> task) {
    ensureStarted();
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runTask, new std::function<void()>(std::move(task)), deleteTask);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

void GtkUiThread::runAndWait(const std::function<void()>& task) {
    if (isCurrent()) {
        task();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    post([done, &task] {
        try {
            task();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    future.get();
}

}  // namespace vorn
