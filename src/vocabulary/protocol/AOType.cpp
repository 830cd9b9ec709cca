#include "vocabulary/protocol/AOType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_AO_TYPE_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 15);
}  // namespace

std::span<const EnumValueRow> AOType::table() { return kRows; }

}  // namespace vorn
