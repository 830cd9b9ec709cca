#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Encoded pictures (PNG or JPEG, told by their first bytes) turned into PNGs
// of a given size, as the screens embed them. Pictures of more than
// MAX_PIXELS are refused before they are unpacked.
class PictureConverter {
public:
    static constexpr std::int64_t MAX_PIXELS = 40'000'000;

    enum class Format { NONE, PNG, JPEG };

    PictureConverter() = delete;

    static Format formatOf(std::span<const std::uint8_t> picture);
    // The picture scaled to width x height as a PNG; none when it cannot be
    // read or the size is not positive.
    static OptBytes toPng(std::span<const std::uint8_t> picture, std::int32_t width, std::int32_t height);
    // The picture file at the path as a size x size PNG (the gallery's
    // pick); none when the file cannot be read, is larger than
    // MAX_FILE_BYTES or is no picture.
    static OptBytes fileToPng(const std::string& path, std::int32_t size);
    static constexpr std::uintmax_t MAX_FILE_BYTES = 64u * 1024u * 1024u;
    // Whether the bytes decode whole as a PNG or JPEG picture within the pixel cap.
    static bool isPicture(std::span<const std::uint8_t> picture);
};

}  // namespace vorn
