#include "vocabulary/client/IdRecordStatusType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_ID_RECORD_STATUS_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 12);
}  // namespace

std::span<const EnumRow> IdRecordStatusType::table() { return kRows; }

}  // namespace vorn
