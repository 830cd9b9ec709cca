#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The default set with its one undefined constant; its text form is the
// (absent) value string.
#define VORN_DEF_TYPE_ROWS(X) \
    X(UNKNOWN, nullptr, -1)

enum class DefTypeId : std::uint8_t { VORN_DEF_TYPE_ROWS(VORN_ENUM_ID) };

class DefType : public ConstantSet<DefType, DefTypeId> {
public:
    using enum DefTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();

    // The value string, not the name; absent where the constant has none.
    std::optional<std::string> toString() const { return valueText(); }
};

}  // namespace vorn
