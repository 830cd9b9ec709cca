/*
 * Tasks pass from schedule to one worker thread through a queue guarded by mutex_. wake_ tells the
 * worker of a new task or a drain, and ended_ tells join that the worker has finished; running_
 * says whether a worker is serving the queue.
 */
#include "platform/run/BackgroundQueue.h"

#include <exception>

namespace vorn {

BackgroundQueue::BackgroundQueue(std::function<void(std::exception_ptr)> onError) : onError_(std::move(onError)) {}

BackgroundQueue::~BackgroundQueue() { join(); }

void BackgroundQueue::schedule(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(task));
    if (!running_) {
        if (worker_.joinable()) {
            worker_.join();  // a worker that has ended already
        }
        running_ = true;
        // Left set by an earlier join, this would end the new worker as soon as its queue ran
        // empty.
        draining_ = false;
        worker_ = std::thread([this] { loop(); });
    }
    lock.unlock();
    wake_.notify_one();
}

void BackgroundQueue::join() {
    std::unique_lock lock(mutex_);
    if (worker_.get_id() == std::this_thread::get_id()) {
        return;  // the worker cannot wait for itself
    }
    draining_ = true;
    wake_.notify_all();
    ended_.wait(lock, [this] { return !running_; });
    if (worker_.joinable()) {
        // Moved out so that the thread is joined without holding the lock, leaving worker_ empty
        // for a later start.
        std::thread worker = std::move(worker_);
        lock.unlock();
        worker.join();
    }
}

bool BackgroundQueue::isWorker() const {
    std::lock_guard lock(mutex_);
    return worker_.get_id() == std::this_thread::get_id();
}

void BackgroundQueue::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return draining_ || !queue_.empty(); });
        // The wait lets an empty queue through only while draining, so queued tasks run before the
        // worker ends.
        if (queue_.empty()) {
            running_ = false;  // drained
            ended_.notify_all();
            return;
        }
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        // Released while the task runs, so a task can itself call schedule.
        lock.unlock();
        try {
            task();
        } catch (...) {
            if (onError_) {
                onError_(std::current_exception());
            }
        }
        lock.lock();
    }
}

}  // namespace vorn
