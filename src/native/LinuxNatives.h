#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/launch/VornApplicationStub.h"
#include "crypto/entropy/EntropySeed.h"
#include "gui/views/WebHost.h"
#include "platform/storage/Storage.h"

namespace vorn {

// What this desktop serves of the native interfaces, for the process entry
// to register: device data, the network side, an RSA key store that
// reports no support, a QR scanner that reads pictures (a picked image
// file or a pasted one, through the installed picture source; no camera)
// the photo library of the user's pictures folder and, given the screens'
// web host, the in-app browser view as a window of the host's.
// Not served: Bluetooth discovery (an address any nearby device can show is
// no proof of presence) and biometrics (no verdict here is bound to a key),
// so their callers take the path without a device side.
class LinuxNatives {
public:
    LinuxNatives() = delete;

    struct Settings {
        // The photo library's folder; none: the user's pictures folder.
        std::optional<std::string> pictureFolder;
        // Pictures of more pixels are refused by the QR scanner before they are unpacked.
        std::int64_t scanMaxPixels = 40'000'000;
        // The screens' web views, asked when a view is needed: the web-view
        // calls of the connection manager and the in-app browser view (an
        // external window of the host). Without it neither is served.
        std::function<std::shared_ptr<WebHost>()> webHost;
        // The window's activity indicator (the connection manager's spinner).
        std::function<void(bool)> indicator;
    };

    // The device data over the installation's private storage.
    static VornApplicationStub::NativeFactories factories(std::shared_ptr<Storage> storage);
    static VornApplicationStub::NativeFactories factories(std::shared_ptr<Storage> storage, const Settings& settings);
    // The device's two entropy sources, the session identifier first.
    static void addDeviceSeeds(EntropySeed& pool);
    // The key store of generic passwords: the desktop's Secret Service,
    // under a schema named by the application's identifier.
    static void installKeychain();
};

}  // namespace vorn
