#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "crypto/entropy/MessageBlockingQueue.h"
#include "crypto/entropy/QueueConsumer.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The entropy intake: callers drop byte arrays and return at once; the
// queue's own thread hands them, in order, to the consumer. Holds at most 64
// messages; more are dropped. `stop` (also run by the destructor) ends and
// joins the thread.
class MessageQueue {
public:
    static constexpr std::int32_t CAPACITY = 64;

    explicit MessageQueue(QueueConsumer& consumer);
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    void start();
    // Absent data is ignored; a full queue drops the message.
    void putMessage(const OptBytes& data);
    void stop();
    std::size_t waiting() const { return queue_.size(); }

private:
    void run();

    std::mutex putMutex_;
    MessageBlockingQueue queue_;
    QueueConsumer& consumer_;
    std::atomic<bool> finish_{false};
    std::thread thread_;
};

}  // namespace vorn
