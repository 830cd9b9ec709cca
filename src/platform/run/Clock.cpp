/*
 * Looks up the installed clock on each call, so a newly installed one takes effect at the next
 * get; the steady fallback is made once and shared.
 */
#include "platform/run/Clock.h"

#include <chrono>

namespace vorn {

Installed<Clock> Clock::ref;

std::shared_ptr<Clock> Clock::get() {
    static const auto steady = std::make_shared<SteadyClock>();
    auto installed = ref.get();
    return installed ? installed : steady;
}

std::int64_t SteadyClock::nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace vorn
