/*
 * Builds the status table at compile time and resolves names to statuses.
 */
#include "env/VornProcessStatus.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_PROCESS_STATUS_ROWS(VORN_ENUM_NAME_ROW)};
// Adding or dropping a row stops the build here.
static_assert(kRows.size() == 6);
}  // namespace

std::span<const EnumNameRow> VornProcessStatus::table() { return kRows; }

std::optional<VornProcessStatus> VornProcessStatus::valueOf(std::string_view name) { return byName(name); }

}  // namespace vorn
