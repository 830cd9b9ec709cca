#include "core/records/VornCoreEventType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_CORE_EVENT_TYPE_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 7);
}  // namespace

std::span<const EnumValueRow> VornCoreEventType::table() { return kRows; }

}  // namespace vorn
