#include "vocabulary/localfactor/LocalFactorIndex.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_LOCAL_FACTOR_INDEX_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 4);
}  // namespace

std::span<const EnumRow> LocalFactorIndex::table() { return kRows; }

std::optional<LocalFactorIndex> LocalFactorIndex::valueOf(std::string_view name) { return byName(name); }

}  // namespace vorn
