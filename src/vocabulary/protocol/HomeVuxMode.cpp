#include "vocabulary/protocol/HomeVuxMode.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_HOME_VUX_MODE_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 3);
}  // namespace

std::span<const EnumValueRow> HomeVuxMode::table() { return kRows; }

}  // namespace vorn
