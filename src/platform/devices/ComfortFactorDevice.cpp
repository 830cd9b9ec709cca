/*
 * Maps a biometric status to a verdict and picks the device callers work with: the installed one,
 * or a headless one that offers nothing.
 */
#include "platform/devices/ComfortFactorDevice.h"

#include "platform/devices/HeadlessComfortFactorDevice.h"
#include "platform/interfaces/ITouchId.h"

namespace vorn {

Installed<ComfortFactorDevice> ComfortFactorDevice::ref;

ComfortFactorDevice::Verdict ComfortFactorDevice::fromTouchIdStatus(std::optional<std::int32_t> status) {
    // An absent status ends here, before the switch reads the value.
    if (!status) {
        return Verdict::NOT_AVAILABLE;
    }
    switch (*status) {
        case ITouchId::STATUS_AUTHENTICATED: return Verdict::PASSED;
        case ITouchId::STATUS_FAILED: return Verdict::FAILED;
        case ITouchId::STATUS_CANCELLED:
        case ITouchId::STATUS_FALLBACK: return Verdict::CANCELLED;
        default: return Verdict::NOT_AVAILABLE;  // an open prompt is no pass either
    }
}

std::shared_ptr<ComfortFactorDevice> ComfortFactorDevice::get() {
    if (auto device = ref.get()) {
        return device;
    }
    // A new object per call makes no difference to callers, as the headless device has no state.
    return std::make_shared<HeadlessComfortFactorDevice>();
}

}  // namespace vorn
