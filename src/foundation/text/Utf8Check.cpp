/*
 * Validates by running the shared decoder with its default surrogate rejection over the text and
 * stopping at the first failure.
 */
#include "foundation/text/Utf8Check.h"

#include <cstddef>

#include "foundation/text/Utf8.h"

namespace vorn {

// Judges the lead byte alone; the following bytes may still be missing or malformed.
std::size_t Utf8Check::sequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

bool Utf8Check::isValid(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (!Utf8::decodeCodePoint(bytes, i)) {
            return false;
        }
    }
    return true;
}

}  // namespace vorn
