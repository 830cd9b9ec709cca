#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "native/MotionSampler.h"
#include "platform/devices/DeviceManager.h"
#include "platform/devices/LocalDeviceManager.h"
#include "platform/storage/Storage.h"

namespace vorn {

class BackgroundQueue;

// The device side of a Linux desktop. The identifier is the installation's
// (32 lower-case hexadecimal digits in one entry of the private storage,
// made on first use); the session identifier is drawn once per process from
// the random provider; the model is the machine's product name; the device
// name is the host name; version and build number are fixed at build time.
// There are no push notifications, vibration or status bar; motion comes
// only from a sensor handed in (none on a desktop).
class LinuxDeviceManager : public DeviceManager {
public:
    struct Settings {
        std::string buildVersion = defaultBuildVersion();
        std::string buildNumber = defaultBuildNumber();
        std::string productNameFile = "/sys/class/dmi/id/product_name";
        std::shared_ptr<MotionSensor> motionSensor;  // none on a desktop
    };

    explicit LinuxDeviceManager(std::shared_ptr<Storage> storage);
    LinuxDeviceManager(std::shared_ptr<Storage> storage, Settings settings);
    ~LinuxDeviceManager() override;

    std::string getCurrentDeviceModel() override;
    std::string getUUID() override;
    std::string getSessionID() override;
    std::string getBuildVersion() override { return settings_.buildVersion; }
    std::string getBuildNumber() override { return settings_.buildNumber; }
    std::optional<std::string> getCurrentDeviceName() override;
    // True when the entry exists in the private storage ("/cn1storage/"
    // followed by its name); nothing needs marking, as no backup reads it.
    bool addSkipBackupAttributeToItemAtPath(const std::string& path) override;
    std::string getMotionData() override;
    void initMotionData() override;
    void stopMotionData() override;
    // Posted on the manager's worker, answer unread.
    void sendHttpPost(const std::string& url, const std::string& text) override;
    // Waits for the posts still queued.
    void flushPosts();

    static std::string defaultBuildVersion();
    static std::string defaultBuildNumber();
    // One identifier for the process, drawn on first use.
    static std::string processSessionId();

    static constexpr const char* STORAGE_PREFIX = "/cn1storage/";

private:
    std::shared_ptr<Storage> storage_;
    Settings settings_;
    LocalDeviceManager installation_;
    std::shared_ptr<MotionSampler> motion_;
    std::mutex postMutex_;
    std::unique_ptr<BackgroundQueue> posts_;
};

}  // namespace vorn
