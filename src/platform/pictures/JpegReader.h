#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/pictures/PngReader.h"

namespace vorn {

// Reads a JPEG picture (baseline or progressive, grey, RGB or CMYK) into
// ARGB pixels, opaque. A picture wanted much smaller than it is decodes at
// 1/2, 1/4 or 1/8 of its size, never below the size asked for.
class JpegReader {
public:
    JpegReader() = delete;

    // None for bytes that are no readable JPEG or one of more than `maxPixels`.
    static std::optional<PngReader::Picture> read(std::span<const std::uint8_t> jpeg, std::int64_t maxPixels,
                                                  std::int32_t atLeastWidth = 0, std::int32_t atLeastHeight = 0);
};

}  // namespace vorn
