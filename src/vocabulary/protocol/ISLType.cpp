#include "vocabulary/protocol/ISLType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_ISL_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 3);
}  // namespace

std::span<const EnumRow> ISLType::table() { return kRows; }

}  // namespace vorn
