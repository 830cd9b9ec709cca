#include "vocabulary/localfactor/LocalFactorType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_LOCAL_FACTOR_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 4);
}  // namespace

std::span<const EnumRow> LocalFactorType::table() { return kRows; }

}  // namespace vorn
