/*
 * Turns the header's name and value rows, which carry no numbers, into a constant array exposed as
 * a span.
 */
#include "vocabulary/protocol/VuxVuxSecurityProfileType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_VUX_VUX_SECURITY_PROFILE_TYPE_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 3);
}  // namespace

std::span<const EnumValueRow> VuxVuxSecurityProfileType::table() { return kRows; }

}  // namespace vorn
