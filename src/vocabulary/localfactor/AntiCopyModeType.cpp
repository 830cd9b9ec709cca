#include "vocabulary/localfactor/AntiCopyModeType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_ANTI_COPY_MODE_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 4);
}  // namespace

std::span<const EnumRow> AntiCopyModeType::table() { return kRows; }

}  // namespace vorn
