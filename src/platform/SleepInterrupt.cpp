/*
 * Keeps a flag under a mutex: raising sets it, wakes the waiters and passes the raise on to the
 * registered targets. The flag stays set until a reset, which does not reach the targets.
 */
#include "platform/SleepInterrupt.h"

#include <chrono>

namespace vorn {

void SleepInterrupt::raise() {
    std::vector<SleepInterrupt*> targets;
    {
        std::lock_guard lock(mutex_);
        raised_ = true;
        // Copied so that the targets are raised after this mutex is released; a target takes its
        // own lock in `raise()`.
        targets = targets_;
    }
    wake_.notify_all();
    for (SleepInterrupt* target : targets) {
        target->raise();
    }
}

void SleepInterrupt::reset() {
    std::lock_guard lock(mutex_);
    raised_ = false;
}

void SleepInterrupt::forwardTo(SleepInterrupt& target) {
    bool raised = false;
    {
        std::lock_guard lock(mutex_);
        targets_.push_back(&target);
        raised = raised_;
    }
    // A target added after the raise would otherwise miss it.
    if (raised) {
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
