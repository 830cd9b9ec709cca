#include "vocabulary/protocol/APTypeName.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_AP_TYPE_NAME_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 4);
}  // namespace

std::span<const EnumRow> APTypeName::table() { return kRows; }

}  // namespace vorn
