#include "vocabulary/protocol/VornFinalActionType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_FINAL_ACTION_TYPE_ROWS(VORN_ENUM_NAME_ROW)};
static_assert(kRows.size() == 12);
}  // namespace

std::span<const EnumNameRow> VornFinalActionType::table() { return kRows; }

}  // namespace vorn
