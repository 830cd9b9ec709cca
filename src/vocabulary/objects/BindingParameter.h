#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The parameters of a binding, neither with a number (-100). Names and strings
// that no stored format or peer fixes are plain placeholders, unique across all
// constant sets.
#define VORN_BINDING_PARAMETER_ROWS(X) \
    X(BP_UNDEFINED, nullptr, -1)       \
    X(BP_1, "bp1", -100)               \
    X(BP_2, "bp2", -100)

enum class BindingParameterId : std::uint8_t { VORN_BINDING_PARAMETER_ROWS(VORN_ENUM_ID) };

class BindingParameter : public ConstantSet<BindingParameter, BindingParameterId> {
public:
    using enum BindingParameterId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();
};

}  // namespace vorn
