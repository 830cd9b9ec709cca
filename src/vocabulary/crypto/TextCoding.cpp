#include "vocabulary/crypto/TextCoding.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_TEXT_CODING_ROWS(VORN_CONSTANT_VALUE_ROW)};
static_assert(kRows.size() == 2);
}  // namespace

std::span<const ValueRow> TextCoding::table() { return kRows; }

}  // namespace vorn
