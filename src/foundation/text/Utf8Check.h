#pragma once

#include <cstddef>
#include <string_view>

namespace vorn {

// Strict UTF-8 validation: no overlong forms, no surrogates, nothing above
// U+10FFFF, no cut-off sequences.
class Utf8Check {
public:
    Utf8Check() = delete;

    static bool isValid(std::string_view bytes);
    // The length of the sequence whose lead byte is `lead` (1 for a byte that
    // starts none), for walking a text by characters.
    static std::size_t sequenceLength(unsigned char lead);
};

}  // namespace vorn
