#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The VOAV types; each number is the ordinal minus one, and the text form is
// the value string. Names and strings that no stored format or peer fixes are
// plain placeholders, unique across all constant sets.
#define VORN_VOAV_TYPE_ROWS(X) \
    X(UNKNOWN, nullptr, -1)    \
    X(VOAV_1, "voav1", 0)      \
    X(VOAV_2, "voav2", 1)      \
    X(VOAV_RS, "RS", 2)        \
    X(VOAV_4, "voav4", 3)

enum class VOAVTypeId : std::uint8_t { VORN_VOAV_TYPE_ROWS(VORN_ENUM_ID) };

class VOAVType : public ConstantSet<VOAVType, VOAVTypeId> {
public:
    using enum VOAVTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();

    // The value string, not the name; absent where the constant has none.
    std::optional<std::string> toString() const { return valueText(); }
};

}  // namespace vorn
