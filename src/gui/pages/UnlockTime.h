#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// The time left on a locked factor as the locked screen counts it down:
// "D <day> " when at least one whole day is left, then hours:minutes:seconds
// as a clock shows them, the minutes and seconds in two digits (90061 s:
// "1 d 1:01:01"; 593 s: "0:09:53").
class UnlockTime {
public:
    UnlockTime() = delete;
    static std::string format(std::int64_t seconds, std::string_view dayAbbreviation);
};

}  // namespace vorn
