/*
 * Copies ranges between arrays of bytes, char16_t units or 32-bit integers, with the overloads
 * sharing one template that checks both indexes before each element.
 */
#include "foundation/bytes/System.h"

#include <cstddef>
#include <string>

#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {
namespace {

bool inside(std::int64_t position, std::size_t length) {
    return position >= 0 && static_cast<std::uint64_t>(position) < length;
}

// When source and destination overlap, ascending order can read elements already written: {1, 2,
// 3} copied within itself from 0 to 1 with count 2 becomes {1, 1, 1}.
template <class T>
void copyElements(std::span<const T> src, std::int32_t srcPos, std::span<T> dst, std::int32_t dstPos,
                  std::int32_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        // 64-bit sums keep a position near the int32 limit from wrapping to a negative index. The
        // destination is checked first, so where both are outside, the exception names the
        // destination index.
        const std::int64_t to = std::int64_t{dstPos} + i;
        if (!inside(to, dst.size())) {
            throw IndexOutOfBoundsException("destination index " + std::to_string(to));
        }
        const std::int64_t from = std::int64_t{srcPos} + i;
        if (!inside(from, src.size())) {
            throw IndexOutOfBoundsException("source index " + std::to_string(from));
        }
        dst[static_cast<std::size_t>(to)] = src[static_cast<std::size_t>(from)];
    }
}

}  // namespace

void System::arraycopy(std::span<const std::uint8_t> src, std::int32_t srcPos, std::span<std::uint8_t> dst,
                       std::int32_t dstPos, std::int32_t count) {
    copyElements(src, srcPos, dst, dstPos, count);
}

void System::arraycopy(std::span<const char16_t> src, std::int32_t srcPos, std::span<char16_t> dst,
                       std::int32_t dstPos, std::int32_t count) {
    copyElements(src, srcPos, dst, dstPos, count);
}

void System::arraycopy(std::span<const std::int32_t> src, std::int32_t srcPos, std::span<std::int32_t> dst,
                       std::int32_t dstPos, std::int32_t count) {
    copyElements(src, srcPos, dst, dstPos, count);
}

}  // namespace vorn
