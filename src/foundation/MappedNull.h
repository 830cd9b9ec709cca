#pragma once

#include "foundation/Mapped.h"

namespace vorn {

// The null node: an absent value in the tree.
class MappedNull : public Mapped {
public:
    MappedNull() = default;
    std::string toString() const override;
    bool isNull() const override { return true; }
};

}  // namespace vorn
