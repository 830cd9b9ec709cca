#include "vocabulary/localfactor/LfReferenceStatusType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_LF_REFERENCE_STATUS_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 5);
}  // namespace

std::span<const EnumRow> LfReferenceStatusType::table() { return kRows; }

}  // namespace vorn
