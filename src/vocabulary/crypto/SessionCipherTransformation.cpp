#include "vocabulary/crypto/SessionCipherTransformation.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_SESSION_CIPHER_TRANSFORMATION_ROWS(VORN_CONSTANT_VALUE_ROW)};
static_assert(kRows.size() == 7);
}  // namespace

std::span<const ValueRow> SessionCipherTransformation::table() { return kRows; }

}  // namespace vorn
