#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/text/CharArray.h"

namespace vorn {

// Code-point encoding and decoding for UTF-8 and UTF-16. What to do with a
// lone surrogate or a malformed sequence is the caller's choice; these only
// say what they found.
class Utf8 {
public:
    Utf8() = delete;

    // Whether a three-byte form of a surrogate (U+D800..U+DFFF) is taken as a
    // code point when decoding.
    enum class Surrogates { Reject, Accept };

    // Appends the one- to four-byte form of `cp` (at most U+10FFFF); a
    // surrogate gets its three-byte form.
    static void appendCodePoint(std::string& out, char32_t cp);

    // Decodes the code point at `pos` and moves past it. A malformed, cut-off
    // or overlong sequence, one above U+10FFFF or (when rejected) a surrogate
    // gives nothing and moves one byte on.
    static std::optional<char32_t> decodeCodePoint(std::string_view text, std::size_t& pos,
                                                   Surrogates surrogates = Surrogates::Reject);

    // The code point of UTF-16 units at `pos`, moving past it: a high and low
    // surrogate in a row are joined, any other unit (a lone surrogate too)
    // stands for itself.
    static char32_t nextCodePoint(std::span<const char16_t> units, std::size_t& pos);

    // Appends `cp` as one unit, or as a surrogate pair above U+FFFF.
    static void appendUtf16(CharArray& out, char32_t cp);

    // UTF-16 units as UTF-8. A lone surrogate becomes `loneSurrogate`, or
    // keeps its three-byte form when none is given.
    static std::string fromUtf16(std::span<const char16_t> units, std::optional<char32_t> loneSurrogate);

    // UTF-8 as UTF-16 units, U+FFFD for each byte that starts no code point.
    static CharArray toUtf16(std::string_view text, Surrogates surrogates);

    static constexpr bool isSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
};

}  // namespace vorn
