/*
 * Turns hex and ASCII text into bytes and bytes into lowercase hex, so that expected values can be
 * compared as readable strings.
 */
#pragma once

#include <string>
#include <string_view>

#include "vocabulary/base/Bytes.h"

namespace vorn::test {

inline Bytes hex(std::string_view text) {
    Bytes out;
    // Reads whole pairs; an odd last digit is dropped, so "abc" gives only 0xab.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

inline std::string toHex(const Bytes& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

inline Bytes ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace vorn::test
