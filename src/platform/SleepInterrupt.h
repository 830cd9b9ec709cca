#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vorn {

// A wake-up for interruptible sleeps: once raised, every sleep it guards ends
// at once, the current one and all later ones. Raising is safe from any thread.
class SleepInterrupt {
public:
    void raise();
    bool isRaised() const;
    // Waits until `millis` have passed or the interrupt is raised; true when raised.
    bool waitFor(std::int64_t millis);

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool raised_ = false;
};

}  // namespace vorn
