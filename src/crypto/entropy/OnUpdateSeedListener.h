#pragma once

#include "vocabulary/base/Bytes.h"

namespace vorn {

// An entropy source, asked once, in the pool's next update cycle.
class OnUpdateSeedListener {
public:
    virtual ~OnUpdateSeedListener() = default;
    virtual Bytes onUpdate() = 0;
};

}  // namespace vorn
