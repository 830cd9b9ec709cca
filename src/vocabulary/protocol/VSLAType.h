#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The VSLA vocabulary; each number is the ordinal minus one, and the text form
// is the value string. Names and strings that no stored format or peer fixes
// are plain placeholders, unique across all constant sets.
#define VORN_VSLA_TYPE_ROWS(X)     \
    X(VSLA_UNDEFINED, nullptr, -1) \
    X(VSLA_STATUS, "status", 0)    \
    X(VSLA_ERROR, "error", 1)      \
    X(VSLA_3, "vsla3", 2)          \
    X(VSLA_4, "vsla4", 3)          \
    X(VSLA_5, "vsla5", 4)          \
    X(VSLA_ALL, "all", 5)          \
    X(VSLA_VERIFY, "verify", 6)    \
    X(VSLA_8, "vsla8", 7)          \
    X(VSLA_WAIT, "wait", 8)        \
    X(VSLA_10, "vsla10", 9)        \
    X(VSLA_11, "vsla11", 10)

enum class VSLATypeId : std::uint8_t { VORN_VSLA_TYPE_ROWS(VORN_ENUM_ID) };

class VSLAType : public ConstantSet<VSLAType, VSLATypeId> {
public:
    using enum VSLATypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();

    // The value string; absent for the undefined constant.
    std::optional<std::string_view> getValue() const { return row().value; }
    // The value string, not the name; absent where the constant has none.
    std::optional<std::string> toString() const { return valueText(); }
};

}  // namespace vorn
