#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/interfaces/NativeInterface.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

// Device data and a few small device services. The identifier is a
// hardware-check reference: it is never logged. Callers reach the device
// through `get()`, which answers the defaults below (the empty text, no
// device name, false, nothing done) when there is no device side or it is
// not supported.
class DeviceManager : public NativeInterface {
public:
    static constexpr const char* NAME = "IDeviceManager";

    bool isSupported() override { return true; }
    virtual std::string getCurrentDeviceModel() = 0;
    virtual std::string getUUID() = 0;
    // New for every process, the same within one.
    virtual std::string getSessionID() { return {}; }
    virtual std::string getBuildVersion() = 0;
    virtual std::string getBuildNumber() = 0;
    // The name the user gave the device; none where the device has none.
    virtual std::optional<std::string> getCurrentDeviceName() { return std::nullopt; }
    virtual void registerPushNotification() {}
    // Whether the file at the path below the application's data is kept out
    // of device backups; false when there is no such file.
    virtual bool addSkipBackupAttributeToItemAtPath(const std::string& /*path*/) { return false; }
    // The motion samples since the last call, one after the other without
    // separator; the samples are gone afterwards.
    virtual std::string getMotionData() { return {}; }
    virtual void initMotionData() {}
    virtual void stopMotionData() {}
    // Posts a SOAP text to the URL and reads no answer.
    virtual void sendHttpPost(const std::string& /*url*/, const std::string& /*text*/) {}
    virtual void initVibrate() {}
    virtual void stopVibrate() {}
    virtual void setStatusBarBlackBackground() {}

    // The installed manager (as it is); else the registered device side
    // while it is supported, its motion, backup, post, vibration and band
    // calls taken under `classLock()`; else the defaults.
    static std::shared_ptr<DeviceManager> get();
    static Installed<DeviceManager> ref;
    // Re-entrant: the device side may call back into the manager.
    static std::recursive_mutex& classLock();
    // Drops the looked-up side; the next call looks up again.
    static void forgetNative();
};

}  // namespace vorn
