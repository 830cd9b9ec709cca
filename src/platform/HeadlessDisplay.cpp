#include "platform/HeadlessDisplay.h"

#include <exception>
#include <future>
#include <memory>

namespace vorn {

HeadlessDisplay::HeadlessDisplay() : thread_([this] { loop(); }) {}

HeadlessDisplay::~HeadlessDisplay() {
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
    wake_.notify_one();
}

void HeadlessDisplay::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;  // stopping, nothing left
        }
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        try {
            task();
        } catch (...) {
            // a queued task has nobody to report to; the thread goes on
        }
        lock.lock();
    }
}

}  // namespace vorn
