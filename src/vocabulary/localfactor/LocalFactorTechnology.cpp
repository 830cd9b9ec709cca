#include "vocabulary/localfactor/LocalFactorTechnology.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_LOCAL_FACTOR_TECHNOLOGY_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 7);
}  // namespace

std::span<const EnumRow> LocalFactorTechnology::table() { return kRows; }

}  // namespace vorn
