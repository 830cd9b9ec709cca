#include "vocabulary/base/DefTypeOldValue.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_DEF_TYPE_OLD_VALUE_ROWS(VORN_CONSTANT_NUMBER_ROW)};
static_assert(kRows.size() == 1);
}  // namespace

std::span<const NumberRow> DefTypeOldValue::table() { return kRows; }

}  // namespace vorn
