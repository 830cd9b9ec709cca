/*
 * Holds WebGuiActionType's names, expanded from the row macro at compile time, and hands them out.
 */
#include "gui/navigation/WebGuiActionType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_WEB_GUI_ACTION_TYPE_ROWS(VORN_ENUM_NAME_ROW)};
static_assert(kRows.size() == 8);
}  // namespace

std::span<const EnumNameRow> WebGuiActionType::table() { return kRows; }

}  // namespace vorn
