/*
 * Forces the top byte on: 0x00123456 is stored as 0xFF123456.
 */
#include "core/Color.h"

namespace vorn {

Color::Color(std::int32_t value)
    : value_(static_cast<std::int32_t>(static_cast<std::uint32_t>(value) | 0xFF000000u)) {}

}  // namespace vorn
