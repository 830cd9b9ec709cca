/*
 * Builds the display modes' name table from the row macro, in its order.
 */
#include "gui/views/DisplayMode.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_DISPLAY_MODE_ROWS(VORN_ENUM_NAME_ROW)};
static_assert(kRows.size() == 4);
}  // namespace

std::span<const EnumNameRow> DisplayMode::table() { return kRows; }

}  // namespace vorn
