#include "native/CoreMotionSeed.h"

#include "platform/devices/DeviceManager.h"

namespace vorn {

Bytes CoreMotionSeed::onUpdate() {
    const std::string samples = DeviceManager::get()->getMotionData();
    return Bytes(samples.begin(), samples.end());
}

}  // namespace vorn
