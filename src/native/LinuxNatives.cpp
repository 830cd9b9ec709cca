#include "native/LinuxNatives.h"

#include "native/CoreMotionSeed.h"
#include "native/IQRNativeCallsImpl.h"
#include "native/IRSAManagerImpl.h"
#include "native/KeychainStore.h"
#include "native/LibsecretKeychainStore.h"
#include "native/LinuxConnectionManager.h"
#include "native/LinuxDeviceManager.h"
#include "native/SessionIDUpdateSeed.h"

#ifndef VORN_APP_ID
#define VORN_APP_ID "invalid.vorn.Vorn"
#endif

namespace vorn {

VornApplicationStub::NativeFactories LinuxNatives::factories(std::shared_ptr<Storage> storage) {
    VornApplicationStub::NativeFactories natives;
    natives[DeviceManager::NAME] = [storage] { return std::make_shared<LinuxDeviceManager>(storage); };
    natives[ConnectionManager::NAME] = [] { return std::make_shared<LinuxConnectionManager>(); };
    natives[RSAManager::NAME] = [] { return std::make_shared<IRSAManagerImpl>(); };
    // Supported once the desktop has installed its picture source.
    natives[IQRNativeCalls::NAME] = [] { return std::make_shared<IQRNativeCallsImpl>(); };
    return natives;
}

void LinuxNatives::installKeychain() { KeychainStore::ref.set(std::make_shared<LibsecretKeychainStore>(VORN_APP_ID)); }

void LinuxNatives::addDeviceSeeds(EntropySeed& pool) {
    pool.addUpdateSeedListener(std::make_shared<SessionIDUpdateSeed>());
    pool.addUpdateSeedListener(std::make_shared<CoreMotionSeed>());
}

}  // namespace vorn
