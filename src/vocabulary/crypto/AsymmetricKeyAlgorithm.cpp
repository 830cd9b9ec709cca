#include "vocabulary/crypto/AsymmetricKeyAlgorithm.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_ASYMMETRIC_KEY_ALGORITHM_ROWS(VORN_CONSTANT_VALUE_ROW)};
static_assert(kRows.size() == 6);
}  // namespace

std::span<const ValueRow> AsymmetricKeyAlgorithm::table() { return kRows; }

}  // namespace vorn
