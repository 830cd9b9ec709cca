#pragma once

#include <cstdint>

namespace vorn {

// An opaque colour: the top byte of its 32-bit value is always 0xFF.
class Color {
public:
    explicit Color(std::int32_t value);

    std::int32_t getRGB() const noexcept { return value_; }

    friend bool operator==(const Color& a, const Color& b) noexcept { return a.value_ == b.value_; }

private:
    std::int32_t value_;
};

}  // namespace vorn
