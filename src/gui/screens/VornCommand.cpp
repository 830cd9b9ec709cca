#include "gui/screens/VornCommand.h"

#include <array>

#include "gui/commands/EnumByName.h"

namespace vorn {

namespace {
constexpr std::array kRows{VORN_COMMAND_ROWS(VORN_ENUM_NAME_ROW)};
static_assert(kRows.size() == 46);
}  // namespace

std::span<const EnumNameRow> VornCommand::table() { return kRows; }

std::optional<VornCommand> VornCommand::create(std::optional<std::string_view> text) {
    return EnumByName::find<VornCommand>(text);
}

}  // namespace vorn
