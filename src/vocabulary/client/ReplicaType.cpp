#include "vocabulary/client/ReplicaType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_REPLICA_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 5);
}  // namespace

std::span<const EnumRow> ReplicaType::table() { return kRows; }

}  // namespace vorn
