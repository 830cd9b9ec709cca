#pragma once

#include "platform/interfaces/IBluetooth.h"

namespace vorn {

// No Bluetooth on this platform.
class HeadlessBluetooth : public IBluetooth {
public:
    bool isSupported() override { return false; }
};

}  // namespace vorn
