#pragma once

#include "platform/devices/DeviceManager.h"

namespace vorn {

// No device side: every text is empty, there is no device name, nothing is
// marked and every service does nothing.
class HeadlessDeviceManager : public DeviceManager {
public:
    bool isSupported() override { return false; }
    std::string getUUID() override { return {}; }
    std::string getBuildVersion() override { return {}; }
    std::string getBuildNumber() override { return {}; }
    std::string getCurrentDeviceModel() override { return {}; }
};

}  // namespace vorn
