#include "vocabulary/protocol/LCParamName.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_LC_PARAM_NAME_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 2);
}  // namespace

std::span<const EnumRow> LCParamName::table() { return kRows; }

}  // namespace vorn
