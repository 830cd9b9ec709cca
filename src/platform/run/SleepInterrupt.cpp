#include "platform/run/SleepInterrupt.h"

#include <chrono>

namespace vorn {

// Everything under the lock, the wake-up and the forwarding too: the owner of
// a waiting interrupt may end it as soon as it can take the lock again, and
// the owner of a target as soon as stopForwarding has returned.
void SleepInterrupt::raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    wake_.notify_all();
    for (SleepInterrupt* target : targets_) {
        target->raise();
    }
}

void SleepInterrupt::reset() {
    std::lock_guard lock(mutex_);
    raised_ = false;
}

void SleepInterrupt::forwardTo(SleepInterrupt& target) {
    std::lock_guard lock(mutex_);
    targets_.push_back(&target);
    if (raised_) {
        target.raise();
    }
}

void SleepInterrupt::stopForwarding(SleepInterrupt& target) {
    std::lock_guard lock(mutex_);
    std::erase(targets_, &target);
}

bool SleepInterrupt::isRaised() const {
    std::lock_guard lock(mutex_);
    return raised_;
}

bool SleepInterrupt::waitFor(std::int64_t millis) {
    std::unique_lock lock(mutex_);
    if (millis > 0) {
        wake_.wait_for(lock, std::chrono::milliseconds(millis), [this] { return raised_; });
    }
    return raised_;
}

}  // namespace vorn
