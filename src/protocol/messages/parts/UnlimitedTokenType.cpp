#include "protocol/messages/parts/UnlimitedTokenType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_UNLIMITED_TOKEN_TYPE_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 1);
}  // namespace

std::span<const EnumValueRow> UnlimitedTokenType::table() { return kRows; }

}  // namespace vorn
