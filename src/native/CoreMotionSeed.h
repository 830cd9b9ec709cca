#pragma once

#include "crypto/entropy/OnUpdateSeedListener.h"

namespace vorn {

// The entropy source of the device's motion samples (UTF-8), drained by the
// call; empty without a device side or while sampling is stopped.
class CoreMotionSeed : public OnUpdateSeedListener {
public:
    Bytes onUpdate() override;
};

}  // namespace vorn
