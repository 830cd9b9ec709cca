#include "vocabulary/crypto/KeyAgreementAlgorithm.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_KEY_AGREEMENT_ALGORITHM_ROWS(VORN_CONSTANT_VALUE_ROW)};
static_assert(kRows.size() == 7);
}  // namespace

std::span<const ValueRow> KeyAgreementAlgorithm::table() { return kRows; }

}  // namespace vorn
