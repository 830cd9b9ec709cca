#include "vocabulary/protocol/AKTMType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_AKTM_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 5);
}  // namespace

std::span<const EnumRow> AKTMType::table() { return kRows; }

}  // namespace vorn
