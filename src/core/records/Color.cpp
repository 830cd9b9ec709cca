#include "core/records/Color.h"

#include <string>

#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

const Color Color::WHITE(255, 255, 255, 255);
const Color Color::LIGHT_GRAY(192, 192, 192, 255);
const Color Color::GRAY(128, 128, 128, 255);
const Color Color::DARK_GRAY(64, 64, 64, 255);
const Color Color::BLACK(0, 0, 0, 255);
const Color Color::RED(255, 0, 0, 255);
const Color Color::PINK(255, 175, 175, 255);
const Color Color::ORANGE(255, 200, 0, 255);
const Color Color::YELLOW(255, 255, 0, 255);
const Color Color::GREEN(0, 255, 0, 255);
const Color Color::MAGENTA(255, 0, 255, 255);
const Color Color::CYAN(0, 255, 255, 255);
const Color Color::BLUE(0, 0, 255, 255);
const Color Color::CRIMSON(0xD0021B);

Color::Color() : Color(255, 255, 255, 255) {}

Color::Color(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha)
    : value_(static_cast<std::int32_t>((static_cast<std::uint32_t>(alpha) << 24) |
                                       ((static_cast<std::uint32_t>(red) & 0xFFu) << 16) |
                                       ((static_cast<std::uint32_t>(green) & 0xFFu) << 8) |
                                       (static_cast<std::uint32_t>(blue) & 0xFFu))) {
    testColorValueRange(red, green, blue, alpha);
}

Color::Color(std::int32_t packed)
    : value_(static_cast<std::int32_t>(static_cast<std::uint32_t>(packed) | 0xFF000000u)) {}

std::int32_t Color::hashCode() const noexcept {
    return static_cast<std::int32_t>(31u + static_cast<std::uint32_t>(value_));
}

void Color::testColorValueRange(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha) {
    std::string names;
    const auto outside = [](std::int32_t component) { return component < 0 || component > 255; };
    if (outside(alpha)) names += " Alpha";
    if (outside(red)) names += " Red";
    if (outside(green)) names += " Green";
    if (outside(blue)) names += " Blue";
    if (!names.empty()) {
        throw IllegalArgumentException("Color parameter outside of expected range:" + names);
    }
}

}  // namespace vorn
