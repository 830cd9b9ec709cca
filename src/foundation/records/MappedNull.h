#pragma once

#include <memory>

#include "foundation/records/Mapped.h"

namespace vorn {

// The null node: an absent value in the tree.
class MappedNull : public Mapped {
public:
    MappedNull() = default;
    // A null node holds nothing, so trees share one (per thread).
    static std::shared_ptr<Mapped> shared();
    std::string toString() const override;
    bool isNull() const override { return true; }
};

}  // namespace vorn
