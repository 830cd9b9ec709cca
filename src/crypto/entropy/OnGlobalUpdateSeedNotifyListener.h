#pragma once

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Told every 20-byte value the pool derives.
class OnGlobalUpdateSeedNotifyListener {
public:
    virtual ~OnGlobalUpdateSeedNotifyListener() = default;
    virtual void notifyUpdate(const Bytes& value) = 0;
};

}  // namespace vorn
