#include "core/convertors/VornCoreDecimal.h"

#include <limits>

#include "foundation/text/NumberFormatException.h"

namespace vorn {

namespace {

// Accumulates the magnitude in unsigned arithmetic and checks it against the limit.
std::int64_t parseSigned(std::string_view text, std::int64_t min, std::int64_t max) {
    const auto fail = [&]() -> std::int64_t {
        throw NumberFormatException("For input string: \"" + std::string(text) + "\"");
    };
    if (text.empty()) {
        return fail();
    }
    std::size_t pos = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        pos = 1;
        if (text.size() == 1) {
            return fail();
        }
    }
    const std::uint64_t limit =
        negative ? static_cast<std::uint64_t>(-(min + 1)) + 1u : static_cast<std::uint64_t>(max);
    std::uint64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') {
            return fail();
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (limit - digit) / 10u) {
            return fail();
        }
        magnitude = magnitude * 10u + digit;
    }
    if (!negative) {
        return static_cast<std::int64_t>(magnitude);
    }
    if (magnitude == 0) {
        return 0;
    }
    return -static_cast<std::int64_t>(magnitude - 1u) - 1;
}

}  // namespace

std::int32_t VornCoreDecimal::parseInt(std::string_view text) {
    return static_cast<std::int32_t>(
        parseSigned(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int64_t VornCoreDecimal::parseLong(std::string_view text) {
    return parseSigned(text, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

}  // namespace vorn
