#include "vocabulary/protocol/VOAVType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_VOAV_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 5);
}  // namespace

std::span<const EnumRow> VOAVType::table() { return kRows; }

}  // namespace vorn
