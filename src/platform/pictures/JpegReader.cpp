/*
 * Decodes JPEG bytes through libjpeg into opaque ARGB pixels. read checks the first bytes and owns
 * the Decoder and the picture; decode then reads the header, applies the pixel cap, picks a
 * reduced scale and converts row by row. A fatal libjpeg error jumps back into decode and comes
 * out as an empty result.
 */
#include "platform/pictures/JpegReader.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace vorn {

namespace {

// libjpeg reports a fatal error through this hook; it must not return.
struct ErrorManager {
    // Must stay the first member: onError casts the pointer to this base back to the whole struct,
    // which works only while both share an address.
    jpeg_error_mgr base{};
    std::jmp_buf jump{};
};

[[noreturn]] void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr) {}  // warnings are not printed

// Everything that lives across the jump is kept here, outside the frame that
// calls setjmp: that frame holds no object with a destructor.
struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    std::vector<JSAMPLE> row;
    bool created = false;
    ~Decoder() {
        if (created) {
            jpeg_destroy_decompress(&info);
        }
    }
};

bool decode(Decoder& d, std::span<const std::uint8_t> jpeg, std::int64_t maxPixels, std::int32_t atLeastWidth,
            std::int32_t atLeastHeight, PngReader::Picture& picture) {
    // The error hooks go in before the decompressor is created, because creation can already
    // report a fatal error through them.
    d.info.err = jpeg_std_error(&d.errors.base);
    d.errors.base.error_exit = onError;
    d.errors.base.output_message = onMessage;
    // Gives 0 when set and 1 when onError jumps here, so a fatal error in the libjpeg calls below
    // ends as false. The picture may be partly filled by then; read drops it.
    if (setjmp(d.errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&d.info);
    // Set only once creation has returned, so the destructor leaves an uncreated decompressor
    // alone.
    d.created = true;
    jpeg_mem_src(&d.info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    const std::int64_t pixels = std::int64_t{d.info.image_width} * std::int64_t{d.info.image_height};
    if (pixels <= 0 || pixels > maxPixels) {
        return false;
    }
    unsigned denominator = 1;
    // Halves while both sides stay at least as large as asked. For 4000x3000 wanted at 600x600,
    // 1/2 and 1/4 (1000x750) pass, but 1/8 would be 500 wide, so 1/4 is used. A wanted side of 0
    // keeps the full size.
    while (denominator < 8 && d.info.image_width / (denominator * 2) >= static_cast<unsigned>(atLeastWidth) &&
           d.info.image_height / (denominator * 2) >= static_cast<unsigned>(atLeastHeight) && atLeastWidth > 0 &&
           atLeastHeight > 0) {
        denominator *= 2;
    }
    d.info.scale_num = 1;
    d.info.scale_denom = denominator;
    // libjpeg does not convert CMYK or YCCK to RGB itself, so those come out as four components
    // and are turned into RGB in the loop below.
    d.info.out_color_space = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK
                                 ? JCS_CMYK
                                 : JCS_RGB;
    jpeg_start_decompress(&d.info);
    const auto width = d.info.output_width;
    const auto height = d.info.output_height;
    const auto components = static_cast<std::size_t>(d.info.output_components);
    picture.width = static_cast<std::int32_t>(width);
    picture.height = static_cast<std::int32_t>(height);
    picture.argb.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
    d.row.assign(static_cast<std::size_t>(width) * components, 0);
    while (d.info.output_scanline < height) {
        // Taken before the read, which moves output_scanline on.
        const auto y = d.info.output_scanline;
        JSAMPROW rows[1] = {d.row.data()};
        jpeg_read_scanlines(&d.info, rows, 1);
        std::uint32_t* out = picture.argb.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            const JSAMPLE* p = d.row.data() + x * components;
            std::uint32_t r = p[0];
            std::uint32_t g = p[1];
            std::uint32_t b = p[2];
            if (components == 4) {
                // Adobe files store CMYK inverted.
                const std::uint32_t k = p[3];
                // Inverted, 255 means no ink, so a plain product darkens by black: a value of 200
                // with k 128 gives 100.
                r = r * k / 255;
                g = g * k / 255;
                b = b * k / 255;
            }
            out[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

}  // namespace

std::optional<PngReader::Picture> JpegReader::read(std::span<const std::uint8_t> jpeg, std::int64_t maxPixels,
                                                   std::int32_t atLeastWidth, std::int32_t atLeastHeight) {
    if (jpeg.size() < 3 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        return std::nullopt;
    }
    Decoder decoder;
    PngReader::Picture picture;
    if (!decode(decoder, jpeg, maxPixels, atLeastWidth, atLeastHeight, picture)) {
        return std::nullopt;
    }
    return picture;
}

}  // namespace vorn
