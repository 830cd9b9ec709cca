#pragma once

#include <cstdint>

#include "platform/run/SleepInterrupt.h"

namespace vorn {

// Waiting goes through an injected sleeper, so tests never sleep for real.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepMillis(std::int64_t millis) = 0;

    // The interruptible form: returns early once `interrupt` is raised, and at
    // once when it is raised already; true when the sleep was interrupted (the
    // interrupt stays raised, so the caller still sees it afterwards). Sleepers
    // that do not block (the headless ones) just take the wait as an ordinary one.
    virtual bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) {
        if (!interrupt.isRaised()) {
            sleepMillis(millis);
        }
        return interrupt.isRaised();
    }
};

}  // namespace vorn
