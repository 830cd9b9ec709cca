#pragma once

#include <memory>

#include "vocabulary/Installed.h"

namespace vorn {

// The device's Bluetooth discovery, as far as the workflow asks: whether it
// is there and usable.
class IBluetooth {
public:
    virtual ~IBluetooth() = default;
    virtual bool isSupported() = 0;

    // The installed interface; the headless one (not supported) when nothing is installed.
    static std::shared_ptr<IBluetooth> get();
    static Installed<IBluetooth> ref;
};

}  // namespace vorn
