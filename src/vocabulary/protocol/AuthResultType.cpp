#include "vocabulary/protocol/AuthResultType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_AUTH_RESULT_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 19);
}  // namespace

std::span<const EnumRow> AuthResultType::table() { return kRows; }

}  // namespace vorn
