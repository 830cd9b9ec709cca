#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The types of a binding. The numbers 5 and 6 have no constant, and the
// constants after "implicit" have no number (-100). Names and strings that no
// stored format or peer fixes are plain placeholders, unique across all
// constant sets.
#define VORN_BINDING_TYPE_ROWS(X) \
    X(BT_UNDEFINED, nullptr, -1)  \
    X(BT_1, "bt1", 0)             \
    X(BT_2, "bt2", 1)             \
    X(BT_3, "bt3", 2)             \
    X(BT_4, "bt4", 3)             \
    X(BT_5, "bt5", 4)             \
    X(BT_IMPLICIT, "implicit", 7) \
    X(BT_7, "bt7", -100)          \
    X(BT_8, "bt8", -100)          \
    X(BT_9, "bt9", -100)          \
    X(BT_10, "bt10", -100)        \
    X(BT_11, "bt11", -100)        \
    X(BT_12, "bt12", -100)        \
    X(BT_13, "bt13", -100)        \
    X(BT_14, "bt14", -100)        \
    X(BT_15, "bt15", -100)        \
    X(BT_16, "bt16", -100)        \
    X(BT_17, "bt17", -100)        \
    X(BT_18, "bt18", -100)        \
    X(BT_19, "bt19", -100)        \
    X(BT_20, "bt20", -100)

enum class BindingTypeId : std::uint8_t { VORN_BINDING_TYPE_ROWS(VORN_ENUM_ID) };

class BindingType : public ConstantSet<BindingType, BindingTypeId> {
public:
    using enum BindingTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();
};

}  // namespace vorn
