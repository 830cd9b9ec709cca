#pragma once

#include <memory>
#include <string>

#include "vocabulary/Installed.h"

namespace vorn {

// Device data: the installation's identifier, the operating system's build
// version and number, and the model name. Each answers the empty text where
// the device gives none. The identifier is a hardware-check reference: it is
// never logged.
class DeviceManager {
public:
    virtual ~DeviceManager() = default;
    virtual std::string getUUID() = 0;
    virtual std::string getBuildVersion() = 0;
    virtual std::string getBuildNumber() = 0;
    virtual std::string getCurrentDeviceModel() = 0;

    // The installed manager; the headless one (empty texts) when nothing is installed.
    static std::shared_ptr<DeviceManager> get();
    static Installed<DeviceManager> ref;
};

}  // namespace vorn
