#pragma once

#include <cstdint>

#include "platform/SleepInterrupt.h"

namespace vorn {

// Waiting goes through an injected sleeper, so tests never sleep for real.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepMillis(std::int64_t millis) = 0;

    // The interruptible form: returns early once `interrupt` is raised, and at
    // once when it is raised already. Sleepers that do not block (the headless
    // ones) just take the wait as an ordinary one.
    virtual void sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) {
        if (!interrupt.isRaised()) {
            sleepMillis(millis);
        }
    }
};

}  // namespace vorn
