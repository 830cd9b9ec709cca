#include "gui/commands/CommandType.h"

#include <array>

#include "gui/commands/EnumByName.h"

namespace vorn {

namespace {
constexpr std::array kRows{VORN_COMMAND_TYPE_ROWS(VORN_ENUM_NAME_ROW)};
static_assert(kRows.size() == 9);
}  // namespace

std::span<const EnumNameRow> CommandType::table() { return kRows; }

CommandType CommandType::create(std::optional<std::string_view> text) {
    return EnumByName::find<CommandType>(text).value_or(CommandType::NONE);
}

}  // namespace vorn
