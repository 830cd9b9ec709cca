/*
 * Reads a PNG with libpng's simplified API in two steps: the header gives the size for the pixel
 * cap, then the pixels are unpacked as RGBA bytes and packed into ARGB words.
 */
#include "platform/pictures/PngReader.h"

#include <limits>

#include <png.h>

namespace vorn {

std::optional<PngReader::Picture> PngReader::read(std::span<const std::uint8_t> png) {
    return read(png, std::numeric_limits<std::int64_t>::max());
}

std::optional<PngReader::Picture> PngReader::read(std::span<const std::uint8_t> png, std::int64_t maxPixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png.empty() || !png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Only the header has been read here, so a refused picture costs no pixel buffer. The product
    // is taken in 64 bits.
    if (std::int64_t{image.width} * std::int64_t{image.height} > maxPixels) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Makes libpng convert whatever the file holds to four 8-bit channels, which the loop below
    // relies on.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    // A finished read releases libpng's state itself, so only the early returns free it.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<std::int32_t>(image.width);
    picture.height = static_cast<std::int32_t>(image.height);
    picture.argb.reserve(rgba.size() / 4);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // Bytes 10 20 30 FF (hex) become 0xFF102030.
        picture.argb.push_back(static_cast<std::uint32_t>(rgba[i + 3]) << 24 | static_cast<std::uint32_t>(rgba[i]) << 16 |
                               static_cast<std::uint32_t>(rgba[i + 1]) << 8 | rgba[i + 2]);
    }
    return picture;
}

}  // namespace vorn
