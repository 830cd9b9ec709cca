#include "vocabulary/objects/VornObjectParameter.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_OBJECT_PARAMETER_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 216);
}  // namespace

std::span<const EnumValueRow> VornObjectParameter::table() { return kRows; }

}  // namespace vorn
