#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vocabulary/base/Bytes.h"

namespace vorn::soap {

// The SOAP layer's own Base64 (alphabet A-Z a-z 0-9 + /, "=" padding, no line
// breaks), beside the foundation's `vorn::Base64`: message parts are written
// and read through this one. Space, tab, CR and LF are skipped anywhere.
// Unlike some decoders it refuses characters outside the alphabet instead of
// taking them as zero bits, so a damaged value reads as absent, never as
// made-up bytes.
class Base64 {
public:
    Base64() = delete;

    // The empty array gives the empty text. A failure of the encoder raises a
    // RuntimeException "exception encoding base64 string: " and its cause.
    static std::string encode(std::span<const std::uint8_t> data);

    // The bytes of a Base64 text given as its bytes. Fewer than four
    // significant characters, a byte above 127 or malformed text raise a
    // RuntimeException "exception decoding base64 string: " and the cause.
    static Bytes decode(std::span<const std::uint8_t> text);
    // The same for a text; the decoder's own IllegalArgumentException reaches
    // the caller unchanged.
    static Bytes decode(std::string_view text);
};

}  // namespace vorn::soap
