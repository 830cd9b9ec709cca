#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/text/CharArray.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// Turns texts into the bytes peers sign and hash: the character set a profile
// names, and the locale-independent upper-casing of transcript words.
class VornCoreTextCoding {
public:
    // The UTF-8 text encoded in the named character set. Known sets: UTF-8,
    // US-ASCII, ISO-8859-1, UTF-16 (big-endian with a byte-order mark),
    // UTF-16BE, UTF-16LE; names compare ignoring ASCII case. A character the set
    // cannot hold, or a malformed input byte, becomes '?'. Any other set name
    // throws UnsupportedOperationException with the unsupported-feature text.
    static Bytes encode(std::string_view utf8, std::string_view charsetName);

    // Characters encoded in the set; a lone surrogate is unmappable ('?').
    static Bytes encodeChars(const CharArray& chars, std::string_view charsetName);
    // Bytes of the set back as characters; what does not decode becomes U+FFFD.
    static CharArray decodeChars(std::span<const std::uint8_t> bytes, std::string_view charsetName);

    static bool isSupported(std::string_view charsetName);

    // Unicode upper case, independent of the process locale.
    static std::string toUpperCase(std::string_view utf8);
};

}  // namespace vorn
