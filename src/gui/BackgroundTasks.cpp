#include "gui/BackgroundTasks.h"

#include <pthread.h>

#include <exception>

#include "foundation/Log.h"

namespace vorn {

BackgroundTasks::~BackgroundTasks() { shutdown(); }

bool BackgroundTasks::start(std::function<void()> task) {
    std::list<std::shared_ptr<Worker>> finished;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) {
            Log::d("WebGui", "invokeLater after shutdown: task dropped");
            return false;
        }
        for (auto it = state_->workers.begin(); it != state_->workers.end();) {
            auto next = std::next(it);
            if ((*it)->done) {
                finished.splice(finished.end(), state_->workers, it);
            }
            it = next;
        }
        auto worker = std::make_shared<Worker>();
        const std::string name = "Thread " + std::to_string(state_->counter);
        ++state_->counter;
        worker->thread = std::thread([state = state_, worker, name, task = std::move(task)]() mutable {
            // The system keeps 15 bytes of a thread's name.
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            try {
                task();
            } catch (const std::exception& error) {
                Log::d("WebGui", name + ": task failed: " + error.what());
            } catch (...) {
                Log::d("WebGui", name + ": task failed");
            }
            task = nullptr;  // what the task held goes before the thread counts as done
            std::lock_guard done(state->mutex);
            worker->done = true;
        });
        state_->workers.push_back(std::move(worker));
    }
    for (auto& worker : finished) {
        worker->thread.join();
    }
    return true;
}

void BackgroundTasks::shutdown() {
    std::list<std::shared_ptr<Worker>> workers;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopped = true;
        workers.swap(state_->workers);
    }
    for (auto& worker : workers) {
        if (worker->thread.get_id() == std::this_thread::get_id()) {
            worker->thread.detach();  // a task that shuts the interface down ends by itself
        } else if (worker->thread.joinable()) {
            worker->thread.join();
        }
    }
}

std::int32_t BackgroundTasks::started() const {
    std::lock_guard lock(state_->mutex);
    return state_->counter;
}

}  // namespace vorn
