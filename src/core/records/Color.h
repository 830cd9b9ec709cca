#pragma once

#include <cstdint>

namespace vorn {

// A colour as one packed 32-bit ARGB number (0xAARRGGBB); immutable.
class Color {
public:
    static const Color WHITE;
    static const Color LIGHT_GRAY;
    static const Color GRAY;
    static const Color DARK_GRAY;
    static const Color BLACK;
    static const Color RED;
    static const Color PINK;
    static const Color ORANGE;
    static const Color YELLOW;
    static const Color GREEN;
    static const Color MAGENTA;
    static const Color CYAN;
    static const Color BLUE;
    static const Color CRIMSON;

    // Opaque white.
    Color();
    // The components packed, each of red, green and blue cut to 8 bits; then
    // any component outside 0..255 raises IllegalArgumentException
    // ("Color parameter outside of expected range:" and the failing names).
    Color(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha);
    // The low 24 bits kept, always opaque.
    explicit Color(std::int32_t packed);

    std::int32_t getRGB() const noexcept { return value_; }
    // 31 + the packed value, wrapping at 32 bits.
    std::int32_t hashCode() const noexcept;

    static void testColorValueRange(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha);

    friend bool operator==(const Color& a, const Color& b) noexcept { return a.value_ == b.value_; }

private:
    std::int32_t value_;
};

}  // namespace vorn
