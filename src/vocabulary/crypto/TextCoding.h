#pragma once

#include "vocabulary/base/Valuable.h"

namespace vorn {

// The text codings. There is no NONE.
#define VORN_TEXT_CODING_ROWS(X) \
    X(UTF8, "UTF-8")             \
    X(UTF16BE, "UTF-16BE")

enum class TextCodingId : std::uint8_t { VORN_TEXT_CODING_ROWS(VORN_ENUM_ID) };

class TextCoding : public ValuableSet<TextCoding, TextCodingId> {
public:
    using enum TextCodingId;
    using ValuableSet::ValuableSet;

    static std::span<const ValueRow> table();
};

}  // namespace vorn
