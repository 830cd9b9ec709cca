#include "vocabulary/client/VornPlatform.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_PLATFORM_ROWS(VORN_ENUM_NAME_ROW)};
static_assert(kRows.size() == 5);
}  // namespace

std::span<const EnumNameRow> VornPlatform::table() { return kRows; }

}  // namespace vorn
