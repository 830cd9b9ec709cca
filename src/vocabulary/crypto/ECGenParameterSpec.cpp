#include "vocabulary/crypto/ECGenParameterSpec.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_EC_GEN_PARAMETER_SPEC_ROWS(VORN_CONSTANT_TWO_VALUE_ROW)};
static_assert(kRows.size() == 10);
}  // namespace

std::span<const TwoValueRow> ECGenParameterSpec::table() { return kRows; }

}  // namespace vorn
