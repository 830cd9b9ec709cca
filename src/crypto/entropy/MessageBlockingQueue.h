#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// A bounded first-in, first-out queue of messages. A full queue drops what
// is offered; taking waits while it is empty, until closed.
class MessageBlockingQueue {
public:
    explicit MessageBlockingQueue(std::int32_t limit) : limit_(limit) {}

    // False when the queue was full (or closed) and `item` was dropped.
    bool enqueue(Bytes item);
    // The front message; absent once the queue is closed.
    std::optional<Bytes> dequeue();
    // Wakes every waiting taker; later takes return absent at once.
    void close();
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable nonEmpty_;
    std::deque<Bytes> list_;
    std::int32_t limit_;
    bool closed_ = false;
};

}  // namespace vorn
