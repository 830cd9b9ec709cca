#include "vocabulary/objects/BindingStrategyType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_BINDING_STRATEGY_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 9);
}  // namespace

std::span<const EnumRow> BindingStrategyType::table() { return kRows; }

}  // namespace vorn
