#include "vocabulary/objects/VornObjectInternalStatus.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_OBJECT_INTERNAL_STATUS_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 15);
}  // namespace

std::span<const EnumValueRow> VornObjectInternalStatus::table() { return kRows; }

}  // namespace vorn
