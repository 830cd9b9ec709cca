#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes/ArrayRef.h"

namespace vorn {

// Text helpers: splitting at separator characters, hexadecimal forms,
// replacing substrings and reducing a server URL to its host part.
class StringUtils {
public:
    StringUtils() = delete;

    // Every character of `separators` separates on its own; empty parts are
    // dropped. Characters are whole UTF-8 sequences.
    static std::vector<std::string> split(std::string_view text, std::string_view separators);
    // The value read as unsigned 64 bits, lower-case hex, no leading zeros.
    static std::string toHexString(std::int64_t value);
    // Digits in base 2^shift (shift 1 to 5) of the value read as unsigned.
    static std::string toUnsignedString(std::int64_t value, std::int32_t shift);
    // Upper-case hex, two digits per byte; absent gives absent.
    static std::optional<std::string> bytesToHex(ArrayRef<std::uint8_t> bytes);
    // Every occurrence, left to right without overlap; what the replacement
    // brings in is not searched again. An empty pattern changes nothing.
    static std::string replace(std::string_view source, std::string_view pattern, std::string_view replacement);
    // Drops every "https://" and then every "http://", and keeps the text up
    // to the first "/" (host and port). Absent gives absent.
    static std::optional<std::string> parseServerAddress(std::optional<std::string_view> url);
};

}  // namespace vorn
