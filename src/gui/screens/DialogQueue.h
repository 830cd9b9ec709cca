#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vorn {

// One blocking dialog at a time, in the order they asked: a fair lock. A
// dialog takes a turn before it opens and keeps it until its wait has ended;
// a second dialog waits behind it instead of replacing it. At most `limit`
// dialogs wait behind the open one: a page that starts failing runs by the
// hundred must not pile up dialogs (and blocked threads) for the user.
class DialogQueue {
public:
    static constexpr std::int64_t MAX_WAITING = 2;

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

    explicit DialogQueue(std::int64_t limit = MAX_WAITING) : limit_(limit) {}

    // Blocks until every dialog that asked earlier has ended; none at once
    // when `limit` dialogs already wait.
    std::optional<Turn> take();
    // Dialogs waiting for their turn (not counting the open one).
    std::int64_t waiting() const;

private:
    void release();
    std::int64_t waitingLocked() const { return next_ - serving_ - (next_ > serving_ ? 1 : 0); }

    const std::int64_t limit_;
    mutable std::mutex mutex_;
    std::condition_variable turn_;
    std::int64_t next_ = 0;
    std::int64_t serving_ = 0;
};

}  // namespace vorn
