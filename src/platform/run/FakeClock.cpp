/*
 * Passes each wait to RecordingSleeper, then advances the clock only by positive waits, so a sleep
 * cannot move it backwards.
 */
#include "platform/run/FakeClock.h"

namespace vorn {

void AdvancingSleeper::sleepMillis(std::int64_t millis) {
    RecordingSleeper::sleepMillis(millis);
    if (millis > 0) {
        clock_->advance(millis);
    }
}

}  // namespace vorn
