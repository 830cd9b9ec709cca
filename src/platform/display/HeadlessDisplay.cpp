#include "platform/display/HeadlessDisplay.h"

#include <exception>
#include <future>
#include <memory>

namespace vorn {

HeadlessDisplay::HeadlessDisplay() : thread_([this] { loop(); }) {}

HeadlessDisplay::~HeadlessDisplay() {
    stopTimers();
    joinThreads();  // workers may still hand tasks to the loop
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool HeadlessDisplay::isEdt() const { return std::this_thread::get_id() == thread_.get_id(); }

void HeadlessDisplay::callSeriallyAndWait(std::function<void()> task) {
    if (isEdt()) {
        task();
        return;
    }
    auto job = std::make_shared<std::packaged_task<void()>>(std::move(task));
    std::future<void> done = job->get_future();
    callSerially([job] { (*job)(); });
    done.get();  // rethrows an error of the task
}

void HeadlessDisplay::callSerially(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_all();
}

void HeadlessDisplay::invokeAndBlock(std::function<void()> task) {
    if (!isEdt()) {
        task();
        return;
    }
    bool done = false;
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            task();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            done = true;
        }
        wake_.notify_all();
    });
    {
        // A nested loop: the queue is served until the worker has ended.
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return done || !queue_.empty(); });
            if (done) {
                break;
            }
            runNext(lock);
        }
    }
    worker.join();
    if (error) {
        std::rethrow_exception(error);
    }
}

void HeadlessDisplay::runNext(std::unique_lock<std::mutex>& lock) {
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
        task();
    } catch (...) {
        reportTaskError(std::current_exception());
    }
    lock.lock();
}

void HeadlessDisplay::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;  // stopping, nothing left
        }
        runNext(lock);
    }
}

}  // namespace vorn
