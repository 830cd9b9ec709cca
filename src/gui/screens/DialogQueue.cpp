/*
 * Hands out numbered turns: take() draws the next number and sleeps until it is served, and the
 * Turn's destructor serves the following one.
 */
#include "gui/screens/DialogQueue.h"

namespace vorn {

DialogQueue::Turn::~Turn() {
    if (queue_) {
        queue_->release();
    }
}

std::optional<DialogQueue::Turn> DialogQueue::take() {
    std::unique_lock lock(mutex_);
    if (next_ > serving_ && waitingLocked() >= limit_) {
        return std::nullopt;
    }
    const std::int64_t mine = next_++;
    turn_.wait(lock, [&] { return serving_ == mine; });
    return Turn(this);
}

std::int64_t DialogQueue::waiting() const {
    std::lock_guard lock(mutex_);
    return waitingLocked();
}

void DialogQueue::release() {
    {
        std::lock_guard lock(mutex_);
        ++serving_;
    }
    // Wakes every waiter, since only one holds the served number.
    turn_.notify_all();
}

}  // namespace vorn
