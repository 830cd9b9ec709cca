#include "vocabulary/LocalFactorIndex.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_LOCAL_FACTOR_INDEX_ROWS(VORN_ENUM_ROW)};
static_assert(kRows.size() == 4);
}  // namespace

std::span<const EnumRow> LocalFactorIndex::table() { return kRows; }

std::optional<LocalFactorIndex> LocalFactorIndex::valueOf(std::string_view name) {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (kRows[i].name == name) {
            return LocalFactorIndex(static_cast<LocalFactorIndexId>(i));
        }
    }
    return std::nullopt;
}

}  // namespace vorn
