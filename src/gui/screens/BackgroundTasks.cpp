/*
 * Runs tasks on threads that are created as demand grows and that share one state behind a mutex.
 * start() appends a task and wakes a worker, and work() takes tasks from the front and runs them
 * with the mutex released. The idle count kept by work() tells start() whether a free thread can
 * still take a waiting task. Once the stop flag is set, workers empty the queue before they leave.
 */
#include "gui/screens/BackgroundTasks.h"

#include <pthread.h>

#include <exception>
#include <system_error>

#include "foundation/log/Log.h"

namespace vorn {
namespace {

constexpr const char* TAG = "WebGui";

}  // namespace

BackgroundTasks::BackgroundTasks(std::size_t workers, std::size_t queueLimit) {
    // Zero becomes one, since without a worker no queued task would ever run.
    state_->workerLimit = workers == 0 ? 1 : workers;
    state_->queueLimit = queueLimit;
}

BackgroundTasks::~BackgroundTasks() { shutdown(); }

bool BackgroundTasks::start(std::function<void()> task) {
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) {
        Log::d(TAG, "invokeLater after shutdown: task dropped");
        return false;
    }
    // Tasks a free worker takes at once do not count against the bound.
    if (state_->queue.size() >= state_->idle + state_->queueLimit) {
        Log::d(TAG, "invokeLater: " + std::to_string(state_->queue.size()) + " tasks waiting: task refused");
        return false;
    }
    // With one idle worker and an empty queue no thread is added; with one idle and one task
    // already waiting, the next task gets a new thread, up to workerLimit.
    if (state_->queue.size() >= state_->idle && state_->workers.size() < state_->workerLimit) {
        try {
            state_->workers.emplace_back([state = state_] { work(state); });
        } catch (const std::system_error& error) {
            Log::d(TAG, std::string("invokeLater: no new worker: ") + error.what());
            // An existing worker can still take the task later; with none it would wait forever.
            if (state_->workers.empty()) {
                return false;
            }
        }
    }
    state_->queue.push_back(Task{"Thread " + std::to_string(state_->counter), std::move(task)});
    ++state_->counter;
    state_->wake.notify_one();
    return true;
}

void BackgroundTasks::work(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        ++state->idle;
        state->wake.wait(lock, [&] { return state->stopped || !state->queue.empty(); });
        --state->idle;
        if (state->queue.empty()) {
            return;  // stopped, nothing left to run
        }
        Task task = std::move(state->queue.front());
        state->queue.pop_front();
        lock.unlock();
        // The system keeps 15 bytes of a thread's name.
        pthread_setname_np(pthread_self(), task.name.substr(0, 15).c_str());
        try {
            task.run();
        } catch (const std::exception& error) {
            Log::d(TAG, task.name + ": task failed: " + error.what());
        } catch (...) {
            Log::d(TAG, task.name + ": task failed");
        }
        task.run = nullptr;  // what the task held goes before the worker takes the next
        lock.lock();
    }
}

void BackgroundTasks::shutdown() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopped = true;
        // Taken out of the state so the joins below run without the mutex, which each worker must
        // lock again before it can end.
        workers.swap(state_->workers);
    }
    state_->wake.notify_all();
    for (auto& worker : workers) {
        if (worker.get_id() == std::this_thread::get_id()) {
            worker.detach();  // a task that shuts the interface down ends by itself
        } else if (worker.joinable()) {
            worker.join();
        }
    }
}

std::int32_t BackgroundTasks::started() const {
    std::lock_guard lock(state_->mutex);
    return state_->counter;
}

std::size_t BackgroundTasks::threads() const {
    std::lock_guard lock(state_->mutex);
    return state_->workers.size();
}

std::size_t BackgroundTasks::queued() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
}

}  // namespace vorn
