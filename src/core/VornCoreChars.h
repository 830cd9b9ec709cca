#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/text/CharArray.h"

namespace vorn {

// An array of 16-bit characters that may be absent (provider identifiers,
// object names, event identifiers); absent and empty stay distinct.
using OptChars = std::optional<CharArray>;

// Helpers over character arrays that the core compares and converts.
class VornCoreChars {
public:
    // Both present and equal, with only A-Z/a-z folded.
    static bool equalsIgnoreCase(const OptChars& a, const OptChars& b);
    // Both absent, or both present with equal elements.
    static bool areEqual(const OptChars& a, const OptChars& b) { return a == b; }
    static CharArray fromAscii(std::string_view text);
    // UTF-8 text to UTF-16 units and back; malformed input becomes U+FFFD.
    static CharArray fromUtf8(std::string_view text);
    static CharArray fromUtf8(const char* text) { return fromUtf8(std::string_view(text)); }
    static std::string toUtf8(const CharArray& chars);
    static OptChars fromUtf8(const std::optional<std::string>& text);
    static std::optional<std::string> toUtf8(const OptChars& chars);
};

}  // namespace vorn
