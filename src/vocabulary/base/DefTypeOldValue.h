#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The default set of the older form: one undefined constant with a number and
// no value string.
#define VORN_DEF_TYPE_OLD_VALUE_ROWS(X) \
    X(UNKNOWN, -1)

enum class DefTypeOldValueId : std::uint8_t { VORN_DEF_TYPE_OLD_VALUE_ROWS(VORN_ENUM_ID) };

class DefTypeOldValue : public ConstantSet<DefTypeOldValue, DefTypeOldValueId, NumberRow> {
public:
    using enum DefTypeOldValueId;
    using ConstantSet::ConstantSet;

    static std::span<const NumberRow> table();
};

}  // namespace vorn
