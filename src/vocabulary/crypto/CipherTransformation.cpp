#include "vocabulary/crypto/CipherTransformation.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_CIPHER_TRANSFORMATION_ROWS(VORN_CONSTANT_VALUE_ROW)};
static_assert(kRows.size() == 8);
}  // namespace

std::span<const ValueRow> CipherTransformation::table() { return kRows; }

}  // namespace vorn
