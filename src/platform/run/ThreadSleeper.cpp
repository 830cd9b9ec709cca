/*
 * Blocks the calling thread for the given milliseconds, not at all for zero or less; the
 * interruptible form waits on the interrupt itself.
 */
#include "platform/run/ThreadSleeper.h"

#include <chrono>
#include <thread>

namespace vorn {

void ThreadSleeper::sleepMillis(std::int64_t millis) {
    if (millis > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    }
}

bool ThreadSleeper::sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) {
    return interrupt.waitFor(millis);
}

}  // namespace vorn
