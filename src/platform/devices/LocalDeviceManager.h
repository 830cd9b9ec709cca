#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/devices/DeviceManager.h"
#include "platform/storage/Storage.h"

namespace vorn {

// Device data of a desktop installation: the identifier is 32 lower-case
// hexadecimal digits drawn from the operating system's generator on first
// use and kept in one entry of the private storage (a 0600 file there); the
// build and model texts are given by the program.
class LocalDeviceManager : public DeviceManager {
public:
    static constexpr std::string_view DEVICE_ID_ENTRY = "device-id";

    struct Texts {
        std::string buildVersion;
        std::string buildNumber;
        std::string model;
    };

    LocalDeviceManager(std::shared_ptr<Storage> storage, Texts texts);

    // The kept identifier; a missing or malformed one is replaced by a new
    // one. The empty text when the storage cannot be read or written.
    std::string getUUID() override;
    std::string getBuildVersion() override { return texts_.buildVersion; }
    std::string getBuildNumber() override { return texts_.buildNumber; }
    std::string getCurrentDeviceModel() override { return texts_.model; }

    static bool isValidId(std::string_view id);

private:
    std::shared_ptr<Storage> storage_;
    Texts texts_;
    std::mutex mutex_;
    std::string id_;
};

}  // namespace vorn
