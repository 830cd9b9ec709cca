#include "vocabulary/protocol/VornReturnCode.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_RETURN_CODE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 146);

constexpr bool everyCodePresent() {
    for (const auto& row : kRows) {
        if (!row.value || row.value->empty()) {
            return false;
        }
    }
    return true;
}
static_assert(everyCodePresent());
}  // namespace

std::span<const EnumRow> VornReturnCode::table() { return kRows; }

}  // namespace vorn
