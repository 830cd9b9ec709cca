#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorn {

// A fixed pool of worker threads with a bounded queue, as the web interface
// hands off button actions and work that may wait on the user. Each task runs
// under the name "Thread " and a counter from 0 (its worker takes the name).
// At most `workers` threads are ever started (on demand); at most `queueLimit`
// tasks wait for a free one, and a task beyond that is refused with a log
// line, so a flood of tasks costs neither threads nor memory. shutdown() lets
// the queued tasks run, joins every worker (it waits for tasks still blocked
// in a dialog: close the dialogs first) and refuses later tasks. An error
// escaping a task is logged and dropped.
class BackgroundTasks {
public:
    static constexpr std::size_t WORKERS = 4;
    static constexpr std::size_t QUEUE_LIMIT = 64;

    explicit BackgroundTasks(std::size_t workers = WORKERS, std::size_t queueLimit = QUEUE_LIMIT);
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    // False after shutdown or with the queue full (the task is dropped).
    bool start(std::function<void()> task);
    void shutdown();

    // Tasks taken so far (the number in the next name).
    std::int32_t started() const;
    // Worker threads started and not yet joined.
    std::size_t threads() const;
    // Tasks waiting for a worker.
    std::size_t queued() const;

private:
    struct Task {
        std::string name;
        std::function<void()> run;
    };
    // Shared with the workers, so a worker that outlives a shutdown started
    // from one of its own tasks touches no freed state.
    struct State {
        std::size_t workerLimit = 0;
        std::size_t queueLimit = 0;
        mutable std::mutex mutex;
        std::condition_variable wake;
        std::deque<Task> queue;
        std::vector<std::thread> workers;
        std::size_t idle = 0;
        std::int32_t counter = 0;
        bool stopped = false;
    };

    static void work(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vorn
