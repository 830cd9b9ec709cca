/*
 * One sleeper blocks the calling thread; the other only notes the requested waits under a mutex,
 * so its total is time asked for, not time spent.
 */
#include "platform/Sleeper.h"

#include <chrono>
#include <numeric>
#include <thread>

namespace vorn {

void ThreadSleeper::sleepMillis(std::int64_t millis) {
    if (millis > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    }
}

void RecordingSleeper::sleepMillis(std::int64_t millis) {
    std::lock_guard lock(mutex_);
    // Zero and negative waits are recorded too, and a negative one lowers the total.
    requests_.push_back(millis);
}

std::vector<std::int64_t> RecordingSleeper::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::int64_t RecordingSleeper::total() const {
    std::lock_guard lock(mutex_);
    return std::accumulate(requests_.begin(), requests_.end(), std::int64_t{0});
}

}  // namespace vorn
