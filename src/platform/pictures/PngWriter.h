#pragma once

#include <cstdint>
#include <span>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Writes pictures as PNG: ARGB pixels (0xAARRGGBB, row by row, the top row
// first) become an 8-bit RGBA PNG. The sized form scales the picture to the
// given size first: averaged over the covered pixels when it shrinks both
// ways, bilinear otherwise. IllegalArgumentException for a size that
// does not match the pixels or is not positive.
class PngWriter {
public:
    PngWriter() = delete;

    static Bytes write(std::span<const std::uint32_t> argb, std::int32_t width, std::int32_t height);
    static Bytes write(std::span<const std::uint32_t> argb, std::int32_t width, std::int32_t height,
                       std::int32_t outWidth, std::int32_t outHeight);
};

}  // namespace vorn
