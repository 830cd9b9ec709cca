#pragma once

#include "crypto/entropy/OnUpdateSeedListener.h"

namespace vorn {

// The entropy source of the device's session identifier (UTF-8); empty
// without a device side.
class SessionIDUpdateSeed : public OnUpdateSeedListener {
public:
    Bytes onUpdate() override;
};

}  // namespace vorn
