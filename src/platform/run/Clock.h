#pragma once

#include <cstdint>
#include <memory>

#include "vocabulary/base/Installed.h"

namespace vorn {

// A monotonic clock in milliseconds from an arbitrary origin: deadlines and
// elapsed times are measured on it, never on the wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMillis() = 0;

    // The installed clock; the steady clock of the process when none is installed.
    static std::shared_ptr<Clock> get();
    static Installed<Clock> ref;
};

// The process's steady clock.
class SteadyClock : public Clock {
public:
    std::int64_t nowMillis() override;
};

}  // namespace vorn
