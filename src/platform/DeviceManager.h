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
    // Posts a SOAP text to the URL through the device's own interface and
    // reads no answer. Without a device side the text goes nowhere.
    virtual void sendHttpPost(const std::string& /*url*/, const std::string& /*text*/) {}

    // The installed manager; the headless one (empty texts) when nothing is installed.
    static std::shared_ptr<DeviceManager> get();
    static Installed<DeviceManager> ref;
};

}  // namespace vorn
