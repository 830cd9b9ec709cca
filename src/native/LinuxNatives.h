#pragma once

#include <memory>

#include "app/VornApplicationStub.h"
#include "crypto/EntropySeed.h"
#include "platform/Storage.h"

namespace vorn {

// What this desktop serves of the native interfaces, for the process entry
// to register. Not served: Bluetooth discovery, biometrics, device-held RSA
// keys, the QR camera view and the in-app browser, so their callers take the
// path without a device side.
class LinuxNatives {
public:
    LinuxNatives() = delete;

    // The device data over the installation's private storage.
    static VornApplicationStub::NativeFactories factories(std::shared_ptr<Storage> storage);
    // The device's two entropy sources, the session identifier first.
    static void addDeviceSeeds(EntropySeed& pool);
};

}  // namespace vorn
