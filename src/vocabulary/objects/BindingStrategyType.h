#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The strategies of a binding; each number is the ordinal minus one. Names and
// strings that no stored format or peer fixes are plain placeholders, unique
// across all constant sets.
#define VORN_BINDING_STRATEGY_TYPE_ROWS(X) \
    X(BST_UNDEFINED, nullptr, -1)          \
    X(BST_1, "bst1", 0)                    \
    X(BST_2, "bst2", 1)                    \
    X(BST_3, "bst3", 2)                    \
    X(BST_4, "bst4", 3)                    \
    X(BST_C, "C", 4)                       \
    X(BST_6, "bst6", 5)                    \
    X(BST_7, "bst7", 6)                    \
    X(BST_G, "G", 7)

enum class BindingStrategyTypeId : std::uint8_t { VORN_BINDING_STRATEGY_TYPE_ROWS(VORN_ENUM_ID) };

class BindingStrategyType : public ConstantSet<BindingStrategyType, BindingStrategyTypeId> {
public:
    using enum BindingStrategyTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();
};

}  // namespace vorn
