#include "vocabulary/objects/VornObjectMethod.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_OBJECT_METHOD_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 182);
}  // namespace

std::span<const EnumRow> VornObjectMethod::table() { return kRows; }

}  // namespace vorn
