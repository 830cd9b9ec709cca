#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The security-profile types between identity servers; value strings only.
// Names and strings that no stored format or peer fixes are plain placeholders,
// unique across all constant sets.
#define VORN_VUX_VUX_SECURITY_PROFILE_TYPE_ROWS(X) \
    X(VVSP_UNDEFINED, nullptr)                     \
    X(VVSP_1, "vvsp1")                             \
    X(VVSP_2, "vvsp2")

enum class VuxVuxSecurityProfileTypeId : std::uint8_t { VORN_VUX_VUX_SECURITY_PROFILE_TYPE_ROWS(VORN_ENUM_ID) };

class VuxVuxSecurityProfileType : public ConstantSet<VuxVuxSecurityProfileType, VuxVuxSecurityProfileTypeId, EnumValueRow> {
public:
    using enum VuxVuxSecurityProfileTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumValueRow> table();
};

}  // namespace vorn
