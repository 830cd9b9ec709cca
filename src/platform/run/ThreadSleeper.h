#pragma once

#include "platform/run/Sleeper.h"

namespace vorn {

// Sleeps the calling thread.
class ThreadSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t millis) override;
    bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) override;
};

}  // namespace vorn
