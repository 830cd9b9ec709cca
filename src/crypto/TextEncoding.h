#pragma once

#include <string>
#include <string_view>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Bytes of 16-bit character text in a named character set, as labels and
// counters are MACed: "UTF-8", "US-ASCII", "ISO-8859-1", "UTF-16",
// "UTF-16BE", "UTF-16LE" (names ignoring ASCII case). A character the set
// cannot hold (or an unpaired surrogate in UTF-8) becomes '?'. Another name
// throws IllegalArgumentException("Unsupported encoding: <name>").
class TextEncoding {
public:
    static Bytes encode(std::u16string_view text, std::string_view coding);
    static std::u16string fromAscii(std::string_view ascii);
};

}  // namespace vorn
