#include "vocabulary/protocol/VSLAType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_VSLA_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 12);
}  // namespace

std::span<const EnumRow> VSLAType::table() { return kRows; }

}  // namespace vorn
