/*
 * Compares two Mapped trees by recursion. The kind of node is settled first, in the order null,
 * primitive, sequence, and what remains is read as an object on both sides. A difference in kind,
 * size, key or value ends the walk with false.
 */
#pragma once

#include <cstddef>

#include "foundation/records/Mapped.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/MappedPrimitive.h"
#include "foundation/records/MappedSequence.h"

namespace vorn::testing {

// Structural equality of two trees, order included.
inline bool sameTree(const Mapped& a, const Mapped& b) {
    if (a.isNull() || b.isNull()) {
        return a.isNull() && b.isNull();
    }
    if (a.isPrimitive() || b.isPrimitive()) {
        // Only what getString returns is compared, not the type of the value behind it.
        return a.isPrimitive() && b.isPrimitive() && a.asPrimitive().getString() == b.asPrimitive().getString();
    }
    if (a.isSequence() || b.isSequence()) {
        if (!a.isSequence() || !b.isSequence()) {
            return false;
        }
        const auto& x = a.asSequence().getSequence();
        const auto& y = b.asSequence().getSequence();
        if (x.size() != y.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!sameTree(*x[i], *y[i])) {
                return false;
            }
        }
        return true;
    }
    const auto& x = a.asObject().getMap();
    const auto& y = b.asObject().getMap();
    // The sizes must match before the loop, which indexes y by the positions of x.
    if (x.size() != y.size()) {
        return false;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].first != y[i].first || !sameTree(*x[i].second, *y[i].second)) {
            return false;
        }
    }
    return true;
}

}  // namespace vorn::testing
