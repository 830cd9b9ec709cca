#include "native/LinuxNatives.h"

#include "native/CoreMotionSeed.h"
#include "native/IQRNativeCallsImpl.h"
#include "native/IRSAManagerImpl.h"
#include "native/KeychainStore.h"
#include "native/LibsecretKeychainStore.h"
#include "native/LinuxConnectionManager.h"
#include "native/LinuxDeviceManager.h"
#include "native/SafariViewInterfaceImpl.h"
#include "native/SessionIDUpdateSeed.h"
#include "native/XdgUserDirs.h"
#include "platform/interfaces/DirectoryPhotoLib.h"

#ifndef VORN_APP_ID
#define VORN_APP_ID "invalid.vorn.Vorn"
#endif

namespace vorn {

VornApplicationStub::NativeFactories LinuxNatives::factories(std::shared_ptr<Storage> storage) {
    return factories(std::move(storage), Settings());
}

VornApplicationStub::NativeFactories LinuxNatives::factories(std::shared_ptr<Storage> storage,
                                                             const Settings& settings) {
    VornApplicationStub::NativeFactories natives;
    natives[DeviceManager::NAME] = [storage] { return std::make_shared<LinuxDeviceManager>(storage); };
    const auto webHost = settings.webHost;
    natives[ConnectionManager::NAME] = [webHost, indicator = settings.indicator] {
        LinuxConnectionManager::Settings network;
        if (webHost) {
            network.webHost = webHost();
        }
        network.indicator = indicator;
        return std::make_shared<LinuxConnectionManager>(std::move(network));
    };
    if (webHost) {
        natives[SafariViewInterface::NAME] = [webHost] { return std::make_shared<SafariViewInterfaceImpl>(webHost); };
    }
    natives[RSAManager::NAME] = [] { return std::make_shared<IRSAManagerImpl>(); };
    // Supported once the desktop has installed its picture source.
    const std::int64_t maxPixels = settings.scanMaxPixels;
    natives[IQRNativeCalls::NAME] = [maxPixels] {
        return std::make_shared<IQRNativeCallsImpl>(nullptr, maxPixels);
    };
    // A new library per lookup, each collecting anew; none without a home folder.
    if (const auto folder = settings.pictureFolder ? settings.pictureFolder : XdgUserDirs::picturesDir()) {
        natives[PhotoLibInterface::NAME] = [folder = *folder] { return std::make_shared<DirectoryPhotoLib>(folder); };
    }
    return natives;
}

void LinuxNatives::installKeychain() { KeychainStore::ref.set(std::make_shared<LibsecretKeychainStore>(VORN_APP_ID)); }

void LinuxNatives::addDeviceSeeds(EntropySeed& pool) {
    pool.addUpdateSeedListener(std::make_shared<SessionIDUpdateSeed>());
    pool.addUpdateSeedListener(std::make_shared<CoreMotionSeed>());
}

}  // namespace vorn
