/*
 * Encodes a text with ZXing and paints the modules into a square pixel buffer. generate first asks
 * for the bare symbol, then scales and centres it, and replaces the stored image as its last step,
 * so a failure leaves the earlier one with its matching size.
 */
#include "gui/pages/QRGenerator.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <exception>

#include "foundation/log/Log.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

constexpr std::uint32_t BLACK = 0xFF000000u;
constexpr std::uint32_t WHITE = 0xFFFFFFFFu;

}  // namespace

void QRGenerator::generate(const std::string& text, std::int32_t size) {
    if (text.empty()) {
        throw IllegalArgumentException("Found empty contents");
    }
    ZXing::BitMatrix modules;
    try {
        // One pixel per module, quiet zone included.
        modules = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                      .setEncoding(ZXing::CharacterSet::UTF8)
                      .setEccLevel(0)
                      .setMargin(QUIET_ZONE)
                      .encode(text, 0, 0);
    } catch (const std::exception& error) {
        Log::e("QRGenerator", error.what());
        return;
    }
    const std::int32_t n = modules.width();
    // A 21-module symbol plus both quiet zones gives n = 29. Size 100 then yields scale 3 and pad
    // 6, with 6 white pixels before the symbol and 7 after; size 10 is raised to 29.
    const std::int32_t side = std::max(size, n);
    const std::int32_t scale = std::max(1, side / n);
    const std::int32_t pad = (side - n * scale) / 2;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), WHITE);
    for (std::int32_t y = 0; y < n * scale; ++y) {
        for (std::int32_t x = 0; x < n * scale; ++x) {
            if (modules.get(x / scale, y / scale)) {
                pixels[static_cast<std::size_t>(y + pad) * static_cast<std::size_t>(side) +
                       static_cast<std::size_t>(x + pad)] = BLACK;
            }
        }
    }
    height_ = side;
    width_ = side;
    pixels_ = std::move(pixels);
}

}  // namespace vorn
