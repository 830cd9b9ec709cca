#include "gui/commands/ControlType.h"

#include <array>

#include "gui/commands/EnumByName.h"

namespace vorn {

namespace {
constexpr std::array kRows{VORN_CONTROL_TYPE_ROWS(VORN_ENUM_NAME_ROW)};
static_assert(kRows.size() == 13);
}  // namespace

std::span<const EnumNameRow> ControlType::table() { return kRows; }

ControlType ControlType::create(std::optional<std::string_view> text) {
    return EnumByName::find<ControlType>(text).value_or(ControlType::DEFAULT);
}

}  // namespace vorn
