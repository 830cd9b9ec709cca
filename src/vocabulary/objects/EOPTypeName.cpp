#include "vocabulary/objects/EOPTypeName.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_EOP_TYPE_NAME_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 8);
}  // namespace

std::span<const EnumRow> EOPTypeName::table() { return kRows; }

}  // namespace vorn
