/*
 * Builds the two-row table at compile time and derives a message's text form from its row's value.
 */
#include "vocabulary/protocol/WaitMessage.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_WAIT_MESSAGE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 2);
}  // namespace

std::span<const EnumRow> WaitMessage::table() { return kRows; }

std::optional<std::string> WaitMessage::toString() const {
    const auto value = getValue();
    // Copies the viewed characters into an owned string; the unknown row's null value gives
    // nullopt.
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

}  // namespace vorn
