#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "env/DeviceInfo.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The process's record of Bluetooth devices seen lately, as the screens use
// it: a device seen recently enough confirms a factor without a screen, and
// every device the screens' discovery finds is added. The application fills
// it with its own cache; tests script it.
class BluetoothCache {
public:
    virtual ~BluetoothCache() = default;
    // The identifier of a device still fresh whose digest is `digest`; none.
    virtual OptBytes checkDevice(const std::optional<std::string>& digest) = 0;
    virtual void updateDevices(const std::vector<std::shared_ptr<DeviceInfo>>& devices) = 0;
};

}  // namespace vorn
