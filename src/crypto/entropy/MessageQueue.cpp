/*
 * Passes byte messages from calling threads to one worker thread, which gives them to the
 * consumer. Once stop has set finish_, start no longer launches a worker.
 */
#include "crypto/entropy/MessageQueue.h"

namespace vorn {

MessageQueue::MessageQueue(QueueConsumer& consumer) : queue_(CAPACITY), consumer_(consumer) {}

MessageQueue::~MessageQueue() {
    stop();
}

void MessageQueue::start() {
    if (!thread_.joinable() && !finish_) {
        thread_ = std::thread([this] { run(); });
    }
}

void MessageQueue::putMessage(const OptBytes& data) {
    if (!data) {
        return;
    }
    std::lock_guard lock(putMutex_);
    queue_.enqueue(*data);
}

void MessageQueue::stop() {
    finish_ = true;
    queue_.close();
    // The consumer may call stop on the worker thread itself, and a thread that joins itself would
    // deadlock.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

void MessageQueue::run() {
    while (!finish_) {
        std::optional<Bytes> message = queue_.dequeue();
        if (!message) {
            break;
        }
        try {
            consumer_.consume(*message);
        } catch (const std::exception&) {
            // A consumer failure loses that message only; the intake goes on.
        }
    }
}

}  // namespace vorn
