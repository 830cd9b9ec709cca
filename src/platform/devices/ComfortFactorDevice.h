#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vocabulary/base/Bytes.h"
#include "vocabulary/base/Installed.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"

namespace vorn {

// What the device itself offers for comfort factors: its biometric check,
// the secrets of paired possession factors (a Bluetooth device, an NFC tag)
// and whether the paired Bluetooth device is in reach. The device never
// compares a secret: it reads one, and the user's servers decide.
class ComfortFactorDevice {
public:
    enum class Verdict { PASSED, FAILED, CANCELLED, NOT_AVAILABLE };

    virtual ~ComfortFactorDevice() = default;

    // The comfort-factor technologies the device can serve now.
    virtual std::vector<LocalFactorTechnology> getTechnologies() = 0;
    // The device's biometric check of that technology, the reason shown to the user.
    virtual Verdict checkBiometric(LocalFactorTechnology technology, const std::string& reason) = 0;
    // The secret the paired device or tag of that technology gives, none when
    // none answered; the caller wipes it.
    virtual OptBytes readPossessionSecret(LocalFactorTechnology technology) = 0;
    virtual bool isBtDeviceVisible() = 0;

    // The verdict of a finished check's status (ITouchId's): 1 passed, -1
    // failed, -2 and -3 cancelled; any other status, or none, not available.
    static Verdict fromTouchIdStatus(std::optional<std::int32_t> status);

    // The installed device, else the headless one.
    static std::shared_ptr<ComfortFactorDevice> get();
    static Installed<ComfortFactorDevice> ref;
};

}  // namespace vorn
