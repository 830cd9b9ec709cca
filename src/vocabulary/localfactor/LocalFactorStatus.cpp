#include "vocabulary/localfactor/LocalFactorStatus.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_LOCAL_FACTOR_STATUS_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 4);
}  // namespace

std::span<const EnumValueRow> LocalFactorStatus::table() { return kRows; }

}  // namespace vorn
