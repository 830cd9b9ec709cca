#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// Decimal texts of the numbers that action parameters and transcripts carry.
class VornCoreDecimal {
public:
    // Optional sign ('+' or '-') then ASCII digits, within range; otherwise
    // NumberFormatException with the text as its message.
    static std::int32_t parseInt(std::string_view text);
    static std::int64_t parseLong(std::string_view text);
    static std::string toString(std::int64_t value) { return std::to_string(value); }
};

}  // namespace vorn
