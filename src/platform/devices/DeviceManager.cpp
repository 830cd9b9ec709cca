/*
 * Chooses the device manager on each call and serialises part of the device side's work. An
 * installed manager is returned bare; a looked-up device side is wrapped so that its
 * state-changing calls and its sample drain hold one shared mutex, while the plain getters pass
 * straight through. Without either, a shared headless manager answers the defaults.
 */
#include "platform/devices/DeviceManager.h"

#include "platform/devices/HeadlessDeviceManager.h"
#include "platform/interfaces/NativeSide.h"

namespace vorn {
namespace {

// The mutex belongs to this one holder, not to a wrapper, so wrappers made by separate `get()`
// calls still exclude one another. With a plain std::mutex, a locked call that came back in on the
// same thread would be undefined behaviour.
NativeSide<DeviceManager, std::recursive_mutex>& side() {
    static NativeSide<DeviceManager, std::recursive_mutex> held(DeviceManager::NAME);
    return held;
}

// The device side as callers see it: the calls that change device state
// or drain shared samples run one at a time.
class LockedDeviceManager : public DeviceManager {
public:
    explicit LockedDeviceManager(std::shared_ptr<DeviceManager> side) : side_(std::move(side)) {}

    std::string getCurrentDeviceModel() override { return side_->getCurrentDeviceModel(); }
    std::string getUUID() override { return side_->getUUID(); }
    std::string getSessionID() override { return side_->getSessionID(); }
    std::string getBuildVersion() override { return side_->getBuildVersion(); }
    std::string getBuildNumber() override { return side_->getBuildNumber(); }
    std::optional<std::string> getCurrentDeviceName() override { return side_->getCurrentDeviceName(); }
    // Forwarded without the lock, so it can run while another thread is inside one of the locked
    // calls below.
    void registerPushNotification() override { side_->registerPushNotification(); }
    bool addSkipBackupAttributeToItemAtPath(const std::string& path) override {
        std::lock_guard lock(classLock());
        return side_->addSkipBackupAttributeToItemAtPath(path);
    }
    std::string getMotionData() override {
        // Reading takes the samples away, so it must not overlap another read, a start or a stop.
        std::lock_guard lock(classLock());
        return side_->getMotionData();
    }
    void initMotionData() override {
        std::lock_guard lock(classLock());
        side_->initMotionData();
    }
    void stopMotionData() override {
        std::lock_guard lock(classLock());
        side_->stopMotionData();
    }
    void sendHttpPost(const std::string& url, const std::string& text) override {
        std::lock_guard lock(classLock());
        side_->sendHttpPost(url, text);
    }
    void initVibrate() override {
        std::lock_guard lock(classLock());
        side_->initVibrate();
    }
    void stopVibrate() override {
        std::lock_guard lock(classLock());
        side_->stopVibrate();
    }
    void setStatusBarBlackBackground() override {
        std::lock_guard lock(classLock());
        side_->setStatusBarBlackBackground();
    }

private:
    std::shared_ptr<DeviceManager> side_;
};

}  // namespace

Installed<DeviceManager> DeviceManager::ref;

std::recursive_mutex& DeviceManager::classLock() { return side().mutex(); }

std::shared_ptr<DeviceManager> DeviceManager::get() {
    if (auto installed = ref.get()) {
        return installed;
    }
    if (auto found = side().check()) {
        // Each call makes a new wrapper, which shares ownership of the side: a manager already
        // handed out keeps its side alive after `forgetNative()`.
        return std::make_shared<LockedDeviceManager>(std::move(found));
    }
    static const std::shared_ptr<DeviceManager> headless = std::make_shared<HeadlessDeviceManager>();
    return headless;
}

void DeviceManager::forgetNative() { side().forget(); }

}  // namespace vorn
