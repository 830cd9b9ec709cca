#include "platform/DeviceManager.h"

#include "platform/HeadlessDeviceManager.h"

namespace vorn {

Installed<DeviceManager> DeviceManager::ref;

std::shared_ptr<DeviceManager> DeviceManager::get() {
    if (auto installed = ref.get()) {
        return installed;
    }
    static const std::shared_ptr<DeviceManager> headless = std::make_shared<HeadlessDeviceManager>();
    return headless;
}

}  // namespace vorn
