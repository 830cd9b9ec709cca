#pragma once

#include <string>
#include <string_view>

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// Marks the algorithm-name sets: each constant carries a value string, the
// standard name of an algorithm, transformation, curve or coding, and that
// string is also its text form.
class Valuable {};

// The base of those sets: rows whose value string always exists.
template <class Derived, class IdT, class RowT = ValueRow>
class ValuableSet : public ConstantSet<Derived, IdT, RowT>, public Valuable {
public:
    using ConstantSet<Derived, IdT, RowT>::ConstantSet;

    std::string_view getValue() const { return this->row().value; }
    // The value string, never the name.
    std::string toString() const { return std::string(getValue()); }
};

}  // namespace vorn
