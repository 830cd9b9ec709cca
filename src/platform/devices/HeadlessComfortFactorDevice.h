#pragma once

#include "platform/devices/ComfortFactorDevice.h"

namespace vorn {

// A device without biometrics, Bluetooth or NFC reader (the Linux build's):
// it offers no technology and every check is not available.
class HeadlessComfortFactorDevice : public ComfortFactorDevice {
public:
    std::vector<LocalFactorTechnology> getTechnologies() override { return {}; }
    Verdict checkBiometric(LocalFactorTechnology, const std::string&) override { return Verdict::NOT_AVAILABLE; }
    OptBytes readPossessionSecret(LocalFactorTechnology) override { return std::nullopt; }
    bool isBtDeviceVisible() override { return false; }
};

}  // namespace vorn
