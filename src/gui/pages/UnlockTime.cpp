/*
 * Splits a remaining time into days and a clock part by integer division, with a negative time
 * counted as zero.
 */
#include "gui/pages/UnlockTime.h"

#include <algorithm>

namespace vorn {

std::string UnlockTime::format(std::int64_t seconds, std::string_view dayAbbreviation) {
    const std::int64_t left = std::max<std::int64_t>(0, seconds);
    const std::int64_t days = left / 86400;
    std::string out;
    if (days > 0) {
        out += std::to_string(days) + " " + std::string(dayAbbreviation) + " ";
    }
    const auto twoDigits = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    // 90061 % 86400 leaves 3661, and 3661 / 3600 gives hour 1.
    out += std::to_string(left % 86400 / 3600) + ":" + twoDigits(left % 3600 / 60) + ":" + twoDigits(left % 60);
    return out;
}

}  // namespace vorn
