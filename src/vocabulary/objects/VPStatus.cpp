#include "vocabulary/objects/VPStatus.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_VP_STATUS_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 5);
}  // namespace

std::span<const EnumValueRow> VPStatus::table() { return kRows; }

}  // namespace vorn
