#include "vocabulary/client/VornType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_TYPE_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 7);
}  // namespace

std::span<const EnumValueRow> VornType::table() { return kRows; }

std::optional<std::string> VornType::toString() const {
    const auto value = getValue();
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

}  // namespace vorn
