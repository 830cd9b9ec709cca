#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vorn {

// One new thread per task, named "Thread " and a counter from 0, as the web
// interface hands off button actions and work that may wait on the user.
// Finished threads are joined on the next start; shutdown() joins the rest
// (it waits for tasks still blocked in a dialog: close the dialogs first) and
// refuses later tasks. An error escaping a task is logged and dropped.
class BackgroundTasks {
public:
    BackgroundTasks() = default;
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    // False after shutdown (the task is dropped).
    bool start(std::function<void()> task);
    void shutdown();

    // Threads started so far (the number in the next name).
    std::int32_t started() const;

private:
    struct Worker {
        std::thread thread;
        bool done = false;
    };
    // Shared with the threads, so a thread that outlives a shutdown started
    // from inside it touches no freed state.
    struct State {
        std::mutex mutex;
        std::list<std::shared_ptr<Worker>> workers;
        std::int32_t counter = 0;
        bool stopped = false;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vorn
