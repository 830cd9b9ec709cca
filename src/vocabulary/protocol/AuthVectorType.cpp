#include "vocabulary/protocol/AuthVectorType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_AUTH_VECTOR_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 28);
}  // namespace

std::span<const EnumRow> AuthVectorType::table() { return kRows; }

}  // namespace vorn
