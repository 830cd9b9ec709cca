#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" padding, no line breaks).
class Base64 {
public:
    Base64() = delete;

    // The empty array gives the empty text.
    static std::string encode(std::span<const std::uint8_t> data);

    // Space, tab, CR and LF are skipped, except inside the last group of four.
    // The empty text gives no bytes. Malformed text raises IllegalArgumentException.
    static Bytes decode(std::string_view text);
};

}  // namespace vorn
