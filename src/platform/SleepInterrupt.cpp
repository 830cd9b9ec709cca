#include "platform/SleepInterrupt.h"

#include <chrono>

namespace vorn {

void SleepInterrupt::raise() {
    {
        std::lock_guard lock(mutex_);
        raised_ = true;
    }
    wake_.notify_all();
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
