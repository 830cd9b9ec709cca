#pragma once

#include <cstdint>

#include "vocabulary/base/Installed.h"

namespace vorn {

// The installed system services of the core: the UTC clock.
class VornCoreSystemIO {
public:
    virtual ~VornCoreSystemIO() = default;
    virtual std::int64_t getUtcCurrentTimeMillis() = 0;

    // The installed instance; the system clock when none is installed.
    static VornCoreSystemIO& getInstance();
    static Installed<VornCoreSystemIO> ref;
};

// The system clock.
class VornCoreSystemClock : public VornCoreSystemIO {
public:
    std::int64_t getUtcCurrentTimeMillis() override;
};

}  // namespace vorn
