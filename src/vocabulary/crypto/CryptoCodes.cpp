#include "vocabulary/crypto/CryptoCodes.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_CRYPTO_CODES_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 46);
}  // namespace

std::span<const EnumValueRow> CryptoCodes::table() { return kRows; }

bool CryptoCodes::valueEquals(std::optional<std::string_view> text) const {
    const auto value = getValue();
    return value && text && AsciiCase::equalsIgnoreCase(*value, *text);
}

}  // namespace vorn
