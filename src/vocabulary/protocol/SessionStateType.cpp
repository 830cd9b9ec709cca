#include "vocabulary/protocol/SessionStateType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_SESSION_STATE_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 19);
}  // namespace

std::span<const EnumRow> SessionStateType::table() { return kRows; }

}  // namespace vorn
