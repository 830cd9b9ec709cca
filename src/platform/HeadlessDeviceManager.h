#pragma once

#include "platform/DeviceManager.h"

namespace vorn {

// No device side: every value is the empty text.
class HeadlessDeviceManager : public DeviceManager {
public:
    std::string getUUID() override { return {}; }
    std::string getBuildVersion() override { return {}; }
    std::string getBuildNumber() override { return {}; }
    std::string getCurrentDeviceModel() override { return {}; }
};

}  // namespace vorn
