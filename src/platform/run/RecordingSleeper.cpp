/*
 * Appends each requested wait to a list under a mutex instead of blocking, so requests come back
 * in call order and total() is their plain sum.
 */
#include "platform/run/RecordingSleeper.h"

#include <numeric>

namespace vorn {

void RecordingSleeper::sleepMillis(std::int64_t millis) {
    std::lock_guard lock(mutex_);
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
