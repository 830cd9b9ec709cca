#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorn {

// Reads a PNG picture into ARGB pixels (0xAARRGGBB, row by row).
class PngReader {
public:
    struct Picture {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::uint32_t> argb;
    };

    PngReader() = delete;

    // None for bytes that are no readable PNG.
    static std::optional<Picture> read(std::span<const std::uint8_t> png);
    // The same, and none for a picture of more than `maxPixels`, which is
    // refused before its pixels are unpacked.
    static std::optional<Picture> read(std::span<const std::uint8_t> png, std::int64_t maxPixels);
};

}  // namespace vorn
