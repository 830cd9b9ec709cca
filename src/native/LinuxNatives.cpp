#include "native/LinuxNatives.h"

#include "native/CoreMotionSeed.h"
#include "native/LinuxDeviceManager.h"
#include "native/SessionIDUpdateSeed.h"

namespace vorn {

VornApplicationStub::NativeFactories LinuxNatives::factories(std::shared_ptr<Storage> storage) {
    VornApplicationStub::NativeFactories natives;
    natives[DeviceManager::NAME] = [storage] { return std::make_shared<LinuxDeviceManager>(storage); };
    return natives;
}

void LinuxNatives::addDeviceSeeds(EntropySeed& pool) {
    pool.addUpdateSeedListener(std::make_shared<SessionIDUpdateSeed>());
    pool.addUpdateSeedListener(std::make_shared<CoreMotionSeed>());
}

}  // namespace vorn
