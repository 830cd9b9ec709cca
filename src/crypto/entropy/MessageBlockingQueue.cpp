/*
 * Hands messages between threads through a bounded list guarded by one mutex, with enqueue
 * refusing rather than waiting and dequeue blocking until a message or close arrives.
 */
#include "crypto/entropy/MessageBlockingQueue.h"

namespace vorn {

bool MessageBlockingQueue::enqueue(Bytes item) {
    std::lock_guard lock(mutex_);
    if (closed_ || list_.size() >= static_cast<std::size_t>(limit_)) {
        return false;
    }
    const bool wasEmpty = list_.empty();
    list_.push_back(std::move(item));
    if (wasEmpty) {
        nonEmpty_.notify_all();
    }
    return true;
}

std::optional<Bytes> MessageBlockingQueue::dequeue() {
    std::unique_lock lock(mutex_);
    nonEmpty_.wait(lock, [this] { return closed_ || !list_.empty(); });
    // Closing takes precedence over content: messages still listed are not delivered after close.
    if (closed_) {
        return std::nullopt;
    }
    Bytes front = std::move(list_.front());
    list_.pop_front();
    return front;
}

void MessageBlockingQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    nonEmpty_.notify_all();
}

std::size_t MessageBlockingQueue::size() const {
    std::lock_guard lock(mutex_);
    return list_.size();
}

}  // namespace vorn
