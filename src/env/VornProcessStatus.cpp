#include "env/VornProcessStatus.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_PROCESS_STATUS_ROWS(VORN_ENUM_NAME_ROW)};
static_assert(kRows.size() == 6);
}  // namespace

std::span<const EnumNameRow> VornProcessStatus::table() { return kRows; }

std::optional<VornProcessStatus> VornProcessStatus::valueOf(std::string_view name) {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (kRows[i].name == name) {
            return VornProcessStatus(static_cast<VornProcessStatusId>(i));
        }
    }
    return std::nullopt;
}

}  // namespace vorn
