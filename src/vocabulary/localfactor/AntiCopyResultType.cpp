#include "vocabulary/localfactor/AntiCopyResultType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_ANTI_COPY_RESULT_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 6);
}  // namespace

std::span<const EnumRow> AntiCopyResultType::table() { return kRows; }

}  // namespace vorn
