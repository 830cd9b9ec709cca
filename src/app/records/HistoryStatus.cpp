#include "app/records/HistoryStatus.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_HISTORY_STATUS_ROWS(VORN_CONSTANT_NUMBER_ROW)};
static_assert(kRows.size() == 4);
}  // namespace

std::span<const NumberRow> HistoryStatus::table() { return kRows; }

std::optional<HistoryStatus> HistoryStatus::get(std::optional<std::int32_t> code) {
    if (!code) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (kRows[i].number == *code) {
            return HistoryStatus(static_cast<HistoryStatusId>(i));
        }
    }
    return std::nullopt;
}

}  // namespace vorn
