#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

// A text as the pixels of a square QR code: byte mode in UTF-8, error
// correction level L, a quiet zone of 4 modules. The modules are scaled by
// a whole factor to fit the asked size and centred on white; a symbol that
// does not fit keeps one pixel per module. Pixels are opaque ARGB, black or
// white, row by row: pixel (x, y) sits at y * width + x.
class QRGenerator {
public:
    static constexpr int QUIET_ZONE = 4;

    // Keeps the earlier image (one log line) when the text cannot be encoded
    // (too long); IllegalArgumentException for an empty text.
    void generate(const std::string& text, std::int32_t size);

    std::int32_t getWidth() const { return width_; }
    std::int32_t getHeight() const { return height_; }
    const std::optional<std::vector<std::uint32_t>>& getRgb() const { return pixels_; }

private:
    std::optional<std::vector<std::uint32_t>> pixels_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace vorn
