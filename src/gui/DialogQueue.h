#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vorn {

// One blocking dialog at a time, in the order they asked: a fair lock. A
// dialog takes a turn before it opens and keeps it until its wait has ended;
// a second dialog waits behind it instead of replacing it.
class DialogQueue {
public:
    class Turn {
    public:
        Turn(Turn&& other) noexcept : queue_(other.queue_) { other.queue_ = nullptr; }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn();

    private:
        friend class DialogQueue;
        explicit Turn(DialogQueue* queue) : queue_(queue) {}
        DialogQueue* queue_;
    };

    // Blocks until every dialog that asked earlier has ended.
    Turn take();
    // Dialogs waiting for their turn (not counting the open one).
    std::int64_t waiting() const;

private:
    void release();

    mutable std::mutex mutex_;
    std::condition_variable turn_;
    std::int64_t next_ = 0;
    std::int64_t serving_ = 0;
};

}  // namespace vorn
