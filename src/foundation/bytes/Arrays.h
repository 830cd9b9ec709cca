#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/bytes/ArrayRef.h"
#include "foundation/text/CharArray.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// Helpers for byte, char and int arrays. An absent array is distinct from an
// empty one; where an array is needed, an absent one raises
// NullPointerException.
class Arrays {
public:
    Arrays() = delete;

    // Same length and elements; two absent arrays are equal, absent and empty
    // are not. Byte arrays (digests, proofs) are compared in constant time.
    static bool areEqual(ArrayRef<std::uint8_t> a, ArrayRef<std::uint8_t> b);
    static bool areEqual(ArrayRef<char16_t> a, ArrayRef<char16_t> b);
    static bool areEqual(ArrayRef<std::int32_t> a, ArrayRef<std::int32_t> b);

    static OptBytes clone(ArrayRef<std::uint8_t> source);
    static std::optional<CharArray> clone(ArrayRef<char16_t> source);
    static std::optional<std::vector<std::int32_t>> clone(ArrayRef<std::int32_t> source);

    // The first min(length, newLength) bytes, then zeros up to newLength.
    static Bytes copyOf(ArrayRef<std::uint8_t> source, std::int32_t newLength);
    // Bytes start..end-1; past the source's end the result is zero. A reversed
    // range raises IllegalArgumentException "start > end"; a start outside the
    // source raises IndexOutOfBoundsException.
    static Bytes copyOfRange(ArrayRef<std::uint8_t> source, std::int32_t start, std::int32_t end);
    static Bytes concatenateByteArrays(ArrayRef<std::uint8_t> first, ArrayRef<std::uint8_t> second);
    // Big-endian, two's complement.
    static Bytes longToBytes(std::int64_t value);
};

}  // namespace vorn
