#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The event types of an identity server's core; each number is the ordinal
// minus one. Names and strings that no stored format or peer fixes are plain
// placeholders, unique across all constant sets.
#define VORN_VUX_CORE_EVENT_TYPE_ROWS(X) \
    X(UNKNOWN, nullptr, -1)              \
    X(VCE_1, "vce1", 0)                  \
    X(VCE_2, "vce2", 1)                  \
    X(VCE_3, "vce3", 2)                  \
    X(VCE_4, "vce4", 3)                  \
    X(VCE_5, "vce5", 4)                  \
    X(VCE_6, "vce6", 5)                  \
    X(VCE_7, "vce7", 6)                  \
    X(VCE_8, "vce8", 7)                  \
    X(VCE_9, "vce9", 8)                  \
    X(VCE_10, "vce10", 9)                \
    X(VCE_11, "vce11", 10)               \
    X(VCE_12, "vce12", 11)               \
    X(VCE_13, "vce13", 12)               \
    X(VCE_14, "vce14", 13)               \
    X(VCE_15, "vce15", 14)               \
    X(VCE_16, "vce16", 15)               \
    X(VCE_17, "vce17", 16)               \
    X(VCE_18, "vce18", 17)               \
    X(VCE_19, "vce19", 18)               \
    X(VCE_20, "vce20", 19)               \
    X(VCE_21, "vce21", 20)               \
    X(VCE_22, "vce22", 21)               \
    X(VCE_23, "vce23", 22)

enum class VuxCoreEventTypeId : std::uint8_t { VORN_VUX_CORE_EVENT_TYPE_ROWS(VORN_ENUM_ID) };

class VuxCoreEventType : public ConstantSet<VuxCoreEventType, VuxCoreEventTypeId> {
public:
    using enum VuxCoreEventTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();
};

}  // namespace vorn
