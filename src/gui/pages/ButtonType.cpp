/*
 * Expands the button type rows into a constant name table served by table().
 */
#include "gui/pages/ButtonType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_BUTTON_TYPE_ROWS(VORN_ENUM_NAME_ROW)};
static_assert(kRows.size() == 8);
}  // namespace

std::span<const EnumNameRow> ButtonType::table() { return kRows; }

}  // namespace vorn
