/*
 * Expands the header's row list into one compile-time array, which the constant set reads through
 * a non-owning span.
 */
#include "vocabulary/protocol/VuxCoreEventType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_VUX_CORE_EVENT_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 24);
}  // namespace

std::span<const EnumRow> VuxCoreEventType::table() { return kRows; }

}  // namespace vorn
