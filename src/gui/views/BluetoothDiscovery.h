#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "env/DeviceInfo.h"

namespace vorn {

// One discovery of nearby Bluetooth devices, as the screens listen for them.
// The application implements it over the device's Bluetooth; tests script it.
class BluetoothDiscovery {
public:
    using Report = std::function<void(const std::vector<std::shared_ptr<DeviceInfo>>& devices)>;

    virtual ~BluetoothDiscovery() = default;
    // Runs on the calling thread until the discovery ends or stop() is called,
    // handing each batch of newly found devices to `report`.
    virtual void run(Report report) = 0;
    // Ends run() soon; callable from any thread, also before run().
    virtual void stop() = 0;
};

}  // namespace vorn
