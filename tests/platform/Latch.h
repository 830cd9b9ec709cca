#pragma once

#include <condition_variable>
#include <mutex>

namespace vorn {

// A one-way gate for tests: threads wait until it is opened.
class Latch {
public:
    // Notified under the lock: a waiter may end the latch as soon as it wakes.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }
    bool isOpen() const {
        std::lock_guard lock(mutex_);
        return open_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

}  // namespace vorn
