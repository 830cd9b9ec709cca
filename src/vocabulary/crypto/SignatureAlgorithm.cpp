#include "vocabulary/crypto/SignatureAlgorithm.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_SIGNATURE_ALGORITHM_ROWS(VORN_CONSTANT_VALUE_ROW)};
static_assert(kRows.size() == 12);
}  // namespace

std::span<const ValueRow> SignatureAlgorithm::table() { return kRows; }

}  // namespace vorn
