#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/text/CharArray.h"

namespace vorn {

// Null-safe conversions for records that keep a text field as a character
// array: UTF-8 text <-> UTF-16 units. Lone surrogates survive the round trip
// (held in the text as their three-byte form); bytes that are not UTF-8 read
// as U+FFFD.
class MappingUtils {
public:
    MappingUtils() = delete;

    static std::optional<std::string> asString(const std::optional<CharArray>& chars);
    static std::optional<CharArray> asCharArray(const std::optional<std::string>& text);

    static std::string toUtf8(const CharArray& chars);
    static CharArray toUtf16(std::string_view text);
};

}  // namespace vorn
