#include "vocabulary/objects/BindingParameter.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_BINDING_PARAMETER_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 3);
}  // namespace

std::span<const EnumRow> BindingParameter::table() { return kRows; }

}  // namespace vorn
