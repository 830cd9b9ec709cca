#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/ComfortFactorDevice.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"

namespace vorn {

class VornLocalFactorBaseRecord;
class VornLocalFactorExchange;

// The comfort-factor entries of the workflow served by the device: which
// technologies there are, the entry of a stored comfort factor (the personal
// factor serves when the user turns the device's check down or the device
// has no such technology), the registration of a new one and whether the
// paired Bluetooth device is in reach. Only the device's "passed" makes a
// biometric entry good; the secrets of possession factors go on unchecked.
class ComfortFactorFlow {
public:
    using Entry = std::shared_ptr<VornLocalFactorExchange>;
    // The personal factor's entry on its picture keyboard.
    using PersonalFactor = std::function<Entry(const std::shared_ptr<VornLocalFactorBaseRecord>&)>;

    ComfortFactorFlow(std::shared_ptr<ComfortFactorDevice> device, PersonalFactor personalFactor)
        : device_(std::move(device)), personalFactor_(std::move(personalFactor)) {}

    std::vector<LocalFactorTechnology> getAvailableComfortFactorTechnology();
    // Never none: a refusal is VORN_RC_NAU.
    Entry getComfortFactor(const std::shared_ptr<VornLocalFactorBaseRecord>& comfortRecord,
                           const std::shared_ptr<VornLocalFactorBaseRecord>& personalRecord);
    // The first of the technologies the device offers; never none.
    Entry getNewComfortFactor(const std::vector<LocalFactorTechnology>& technologies);
    bool isBtDeviceVisible();
    // The device's biometric check of the biometric technology it offers
    // (the first one), with the reason shown; NOT_AVAILABLE without one.
    ComfortFactorDevice::Verdict checkBiometric(const std::string& reason);
    const std::shared_ptr<ComfortFactorDevice>& getDevice() const { return device_; }

private:
    bool offers(LocalFactorTechnology technology);
    Entry personal(const std::shared_ptr<VornLocalFactorBaseRecord>& record);

    std::shared_ptr<ComfortFactorDevice> device_;
    PersonalFactor personalFactor_;
};

}  // namespace vorn
