#include "vocabulary/base/DefType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_DEF_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 1);
}  // namespace

std::span<const EnumRow> DefType::table() { return kRows; }

}  // namespace vorn
