#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn {

// How long ago this process began: its start time in /proc/self/stat (set
// when it was forked, so the loading before main counts), against the
// clock that time is counted on. To a clock tick (commonly 10 ms).
class ProcessStartTime {
public:
    // Absent where /proc cannot be read.
    static std::optional<std::int64_t> millisSinceStart();
    // The start time of a stat line, in clock ticks since boot; absent for a
    // line of another shape. The command name may hold blanks and ")".
    static std::optional<std::uint64_t> startTicks(std::string_view statLine);
};

}  // namespace vorn
