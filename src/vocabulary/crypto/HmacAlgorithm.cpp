#include "vocabulary/crypto/HmacAlgorithm.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_HMAC_ALGORITHM_ROWS(VORN_CONSTANT_VALUE_ROW)};
static_assert(kRows.size() == 4);
}  // namespace

std::span<const ValueRow> HmacAlgorithm::table() { return kRows; }

}  // namespace vorn
