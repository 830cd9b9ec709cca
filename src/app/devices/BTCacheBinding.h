#pragma once

#include "gui/views/BluetoothCache.h"

namespace vorn {

// The screens' view of the process-wide Bluetooth cache (BTCache).
class BTCacheBinding : public BluetoothCache {
public:
    OptBytes checkDevice(const std::optional<std::string>& digest) override;
    void updateDevices(const std::vector<std::shared_ptr<DeviceInfo>>& devices) override;
};

}  // namespace vorn
