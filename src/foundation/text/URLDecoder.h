#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Turns percent-encoded text back into plain text: "+" becomes a space, each
// uninterrupted run of %XX escapes is converted as one byte sequence, and a
// malformed or incomplete escape stays as written.
class URLDecoder {
public:
    URLDecoder() = delete;

    // UTF-8. Escapes that are no valid UTF-8 raise IllegalArgumentException.
    static std::string decode(std::string_view text);
    // Known sets: UTF-8, ISO-8859-1, US-ASCII (names ignore ASCII case); any
    // other raises IllegalArgumentException, as do bytes the set cannot read.
    static std::string decode(std::string_view text, std::string_view characterSet);
};

}  // namespace vorn
