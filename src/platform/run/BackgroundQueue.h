#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vorn {

// One worker that runs its tasks one after another, in the order given. The
// worker starts with the first task and ends when the queue is drained by
// `join`; a later task starts it again. An error of a task is handed to the
// error callback and the next task runs.
class BackgroundQueue {
public:
    explicit BackgroundQueue(std::function<void(std::exception_ptr)> onError);
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    void schedule(std::function<void()> task);
    // Runs what is queued, then ends the worker.
    void join();
    bool isWorker() const;

private:
    void loop();

    std::function<void(std::exception_ptr)> onError_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::condition_variable ended_;
    bool draining_ = false;
    bool running_ = false;
    std::thread worker_;
};

}  // namespace vorn
