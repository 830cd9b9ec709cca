/*
 * Turns ARGB pixels into an RGBA PNG in memory, scaled first if asked. The sized write checks its
 * input, picks shrink or scale, and passes the result to the plain write, which reorders the
 * channels and encodes. shrink and scale do no checks of their own and rely on the sizes having
 * been checked before.
 */
#include "platform/pictures/PngWriter.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

// The sign test comes first because a negative side cast to unsigned would turn into a huge
// number. The product is taken in 64 bits, so large sides do not overflow a 32-bit integer.
void checkSize(std::size_t pixels, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) != pixels) {
        throw IllegalArgumentException("Picture size " + std::to_string(width) + "x" + std::to_string(height) +
                                       " does not match its pixels");
    }
}

// Shifts 24, 16, 8 and 0 pick alpha, red, green and blue.
std::uint32_t channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// Bilinear, sampling at pixel centres.
std::vector<std::uint32_t> scale(std::span<const std::uint32_t> argb, std::int32_t width, std::int32_t height,
                                 std::int32_t outWidth, std::int32_t outHeight) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight));
    const double xRatio = static_cast<double>(width) / outWidth;
    const double yRatio = static_cast<double>(height) / outHeight;
    auto at = [&](std::int32_t x, std::int32_t y) {
        return argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    };
    for (std::int32_t y = 0; y < outHeight; ++y) {
        // Maps the centre of the target row back to the source. Going from 2 rows to 4 gives
        // -0.25, 0.25, 0.75 and 1.25; the clamp turns the ends into 0 and 1, so edge rows repeat
        // instead of reading outside the picture.
        const double sy = std::clamp((y + 0.5) * yRatio - 0.5, 0.0, static_cast<double>(height - 1));
        const auto y0 = static_cast<std::int32_t>(sy);
        // On the last source row both neighbours are the same row, which keeps at inside the
        // pixels.
        const std::int32_t y1 = std::min(y0 + 1, height - 1);
        const double fy = sy - y0;
        for (std::int32_t x = 0; x < outWidth; ++x) {
            const double sx = std::clamp((x + 0.5) * xRatio - 0.5, 0.0, static_cast<double>(width - 1));
            const auto x0 = static_cast<std::int32_t>(sx);
            const std::int32_t x1 = std::min(x0 + 1, width - 1);
            const double fx = sx - x0;
            std::uint32_t pixel = 0;
            // Each channel is blended on its own, along x in both rows and then along y. Alpha is
            // treated like a colour, and colours are not weighted by it.
            for (int shift : {24, 16, 8, 0}) {
                const double top = channel(at(x0, y0), shift) * (1 - fx) + channel(at(x1, y0), shift) * fx;
                const double bottom = channel(at(x0, y1), shift) * (1 - fx) + channel(at(x1, y1), shift) * fx;
                const auto value = static_cast<std::uint32_t>(std::lround(top * (1 - fy) + bottom * fy));
                pixel |= std::min<std::uint32_t>(value, 255) << shift;
            }
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(outWidth) + static_cast<std::size_t>(x)] = pixel;
        }
    }
    return out;
}

// Each target pixel the mean of the source pixels it covers: a picture made
// much smaller (a photo for a keyboard button) keeps its detail without the
// speckles that sampling a few source pixels would give.
std::vector<std::uint32_t> shrink(std::span<const std::uint32_t> argb, std::int32_t width, std::int32_t height,
                                  std::int32_t outWidth, std::int32_t outHeight) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight));
    // Gives the half-open source range of target index i. Shrinking 5 to 2 yields 0 to 2 and 2 to
    // 5, so neighbouring ranges meet without gap or overlap. The product is taken in 64 bits
    // because index times size can exceed 32.
    auto span = [](std::int32_t i, std::int32_t size, std::int32_t outSize) {
        const auto first = static_cast<std::int32_t>(std::int64_t{i} * size / outSize);
        const auto last = static_cast<std::int32_t>((std::int64_t{i} + 1) * size / outSize);
        // When both sides shrink, a range already holds at least one source pixel; the lower bound
        // keeps it from being empty, and count from being zero, should this be used for enlarging.
        return std::pair{first, std::max(last, first + 1)};
    };
    for (std::int32_t y = 0; y < outHeight; ++y) {
        const auto [y0, y1] = span(y, height, outHeight);
        for (std::int32_t x = 0; x < outWidth; ++x) {
            const auto [x0, x1] = span(x, width, outWidth);
            // 64-bit sums, since one target pixel may cover a very large source area.
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (std::int32_t sy = y0; sy < y1; ++sy) {
                const std::uint32_t* row = argb.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(width);
                for (std::int32_t sx = x0; sx < x1; ++sx) {
                    const std::uint32_t pixel = row[sx];
                    sum[0] += channel(pixel, 24);
                    sum[1] += channel(pixel, 16);
                    sum[2] += channel(pixel, 8);
                    sum[3] += channel(pixel, 0);
                }
            }
            const std::uint64_t count = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
            // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives 2, where
            // plain division would give 1.
            auto mean = [&](int i) { return static_cast<std::uint32_t>((sum[i] + count / 2) / count); };
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(outWidth) + static_cast<std::size_t>(x)] =
                mean(0) << 24 | mean(1) << 16 | mean(2) << 8 | mean(3);
        }
    }
    return out;
}

}  // namespace

Bytes PngWriter::write(std::span<const std::uint32_t> argb, std::int32_t width, std::int32_t height) {
    checkSize(argb.size(), width, height);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(argb.size() * 4);
    for (std::uint32_t pixel : argb) {
        // PNG_FORMAT_RGBA wants bytes in the order red, green, blue, alpha, so 0xFF102030 is
        // written as 10 20 30 FF.
        rgba.push_back(static_cast<std::uint8_t>(channel(pixel, 16)));
        rgba.push_back(static_cast<std::uint8_t>(channel(pixel, 8)));
        rgba.push_back(static_cast<std::uint8_t>(channel(pixel, 0)));
        rgba.push_back(static_cast<std::uint8_t>(channel(pixel, 24)));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer the call writes nothing and only stores the needed byte count in size;
    // the second call fills a buffer of that length.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        // The message lives in the image struct itself, so it can still be read after the free.
        throw IllegalArgumentException(std::string("PNG writing failed: ") + image.message);
    }
    Bytes png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        throw IllegalArgumentException(std::string("PNG writing failed: ") + image.message);
    }
    // The second call stores the number of bytes written in size, and the buffer is cut to that.
    png.resize(size);
    return png;
}

Bytes PngWriter::write(std::span<const std::uint32_t> argb, std::int32_t width, std::int32_t height,
                       std::int32_t outWidth, std::int32_t outHeight) {
    // Must come before any scaling, which indexes the pixels by width and height without further
    // checks.
    checkSize(argb.size(), width, height);
    if (outWidth <= 0 || outHeight <= 0) {
        throw IllegalArgumentException("Picture size must be positive");
    }
    // An unchanged size skips resampling, so the pixels are encoded exactly as given.
    if (outWidth == width && outHeight == height) {
        return write(argb, width, height);
    }
    // Both sides must get smaller for averaging. 100x100 to 50x50 is averaged, while 100x100 to
    // 50x200 or 50x100 goes through the bilinear path.
    if (outWidth < width && outHeight < height) {
        return write(shrink(argb, width, height, outWidth, outHeight), outWidth, outHeight);
    }
    return write(scale(argb, width, height, outWidth, outHeight), outWidth, outHeight);
}

}  // namespace vorn
