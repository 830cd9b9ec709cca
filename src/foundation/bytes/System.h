#pragma once

#include <cstdint>
#include <span>

namespace vorn {

// Element-by-element copy between two arrays of one element type, in
// ascending index order. A count of 0 or less does nothing; a position outside
// either array raises IndexOutOfBoundsException, and the elements copied
// before it stay in the destination.
class System {
public:
    System() = delete;

    static void arraycopy(std::span<const std::uint8_t> src, std::int32_t srcPos, std::span<std::uint8_t> dst,
                          std::int32_t dstPos, std::int32_t count);
    static void arraycopy(std::span<const char16_t> src, std::int32_t srcPos, std::span<char16_t> dst,
                          std::int32_t dstPos, std::int32_t count);
    static void arraycopy(std::span<const std::int32_t> src, std::int32_t srcPos, std::span<std::int32_t> dst,
                          std::int32_t dstPos, std::int32_t count);
};

}  // namespace vorn
