#include "vocabulary/objects/BrowserVariableVerificationLevel.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_BROWSER_VARIABLE_VERIFICATION_LEVEL_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 6);
}  // namespace

std::span<const EnumRow> BrowserVariableVerificationLevel::table() { return kRows; }

}  // namespace vorn
