#include "vocabulary/protocol/VornCoreMessageCode.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_CORE_MESSAGE_CODE_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 55);
}  // namespace

std::span<const EnumValueRow> VornCoreMessageCode::table() { return kRows; }

}  // namespace vorn
