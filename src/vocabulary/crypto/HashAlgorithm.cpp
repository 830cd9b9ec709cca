#include "vocabulary/crypto/HashAlgorithm.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_HASH_ALGORITHM_ROWS(VORN_CONSTANT_VALUE_ROW)};
static_assert(kRows.size() == 7);
}  // namespace

std::span<const ValueRow> HashAlgorithm::table() { return kRows; }

}  // namespace vorn
