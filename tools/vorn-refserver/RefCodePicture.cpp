#include "RefCodePicture.h"

#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/pictures/PngWriter.h"

namespace vorn {
namespace {

constexpr int MODULE_PIXELS = 6;
constexpr int QUIET_MODULES = 4;

Bytes jpegOf(const std::vector<std::uint8_t>& grey, int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(grey.data() + static_cast<std::size_t>(info.next_scanline) * width);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

}  // namespace

Bytes RefCodePicture::of(const std::string& text, Format format) {
    const ZXing::BitMatrix modules = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                         .setEncoding(ZXing::CharacterSet::UTF8)
                                         .setEccLevel(3)
                                         .setMargin(0)
                                         .encode(text, 0, 0);
    const int side = (modules.width() + 2 * QUIET_MODULES) * MODULE_PIXELS;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(side) * side, 255);
    for (int y = 0; y < modules.height(); ++y) {
        for (int x = 0; x < modules.width(); ++x) {
            if (!modules.get(x, y)) {
                continue;
            }
            for (int dy = 0; dy < MODULE_PIXELS; ++dy) {
                for (int dx = 0; dx < MODULE_PIXELS; ++dx) {
                    const int px = (x + QUIET_MODULES) * MODULE_PIXELS + dx;
                    const int py = (y + QUIET_MODULES) * MODULE_PIXELS + dy;
                    grey[static_cast<std::size_t>(py) * side + px] = 0;
                }
            }
        }
    }
    if (format == Format::JPEG) {
        return jpegOf(grey, side, side);
    }
    std::vector<std::uint32_t> argb(grey.size());
    for (std::size_t i = 0; i < grey.size(); ++i) {
        argb[i] = 0xFF000000u | (static_cast<std::uint32_t>(grey[i]) * 0x010101u);
    }
    return PngWriter::write(argb, side, side);
}

}  // namespace vorn
