#pragma once

#include <memory>

#include "app/VornApplicationStub.h"
#include "crypto/EntropySeed.h"
#include "platform/Storage.h"

namespace vorn {

// What this desktop serves of the native interfaces, for the process entry
// to register: device data, the network side, an RSA key store that
// reports no support, and a QR scanner that reads pictures (a picked image
// file or a pasted one, through the installed picture source; no camera).
// Not served: Bluetooth discovery (an address any nearby device can show is
// no proof of presence), biometrics (no verdict here is bound to a key) and
// the in-app browser, so their callers take the path without a device side.
class LinuxNatives {
public:
    LinuxNatives() = delete;

    // The device data over the installation's private storage.
    static VornApplicationStub::NativeFactories factories(std::shared_ptr<Storage> storage);
    // The device's two entropy sources, the session identifier first.
    static void addDeviceSeeds(EntropySeed& pool);
    // The key store of generic passwords: the desktop's Secret Service,
    // under a schema named by the application's identifier.
    static void installKeychain();
};

}  // namespace vorn
