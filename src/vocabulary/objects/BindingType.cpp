#include "vocabulary/objects/BindingType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_BINDING_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 21);
}  // namespace

std::span<const EnumRow> BindingType::table() { return kRows; }

}  // namespace vorn
