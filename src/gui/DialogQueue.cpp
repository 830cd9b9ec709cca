#include "gui/DialogQueue.h"

namespace vorn {

DialogQueue::Turn::~Turn() {
    if (queue_) {
        queue_->release();
    }
}

DialogQueue::Turn DialogQueue::take() {
    std::unique_lock lock(mutex_);
    const std::int64_t mine = next_++;
    turn_.wait(lock, [&] { return serving_ == mine; });
    return Turn(this);
}

std::int64_t DialogQueue::waiting() const {
    std::lock_guard lock(mutex_);
    return next_ - serving_ - (next_ > serving_ ? 1 : 0);
}

void DialogQueue::release() {
    {
        std::lock_guard lock(mutex_);
        ++serving_;
    }
    turn_.notify_all();
}

}  // namespace vorn
