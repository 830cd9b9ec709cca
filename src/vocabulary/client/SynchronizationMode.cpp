#include "vocabulary/client/SynchronizationMode.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_SYNCHRONIZATION_MODE_ROWS(VORN_ENUM_NAME_ROW)};
static_assert(kRows.size() == 3);
}  // namespace

std::span<const EnumNameRow> SynchronizationMode::table() { return kRows; }

}  // namespace vorn
