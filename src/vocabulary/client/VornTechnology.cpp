#include "vocabulary/client/VornTechnology.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_TECHNOLOGY_ROWS(VORN_ENUM_NAME_ROW)};
static_assert(kRows.size() == 3);
}  // namespace

std::span<const EnumNameRow> VornTechnology::table() { return kRows; }

}  // namespace vorn
