/*
 * Runs a biometric check by starting the prompt and polling its status until it is no longer open
 * or the wait limit is reached, then maps the status to a verdict. The device's biometry type is
 * asked anew for each listing and each check, and both translate it the same way.
 */
#include "platform/devices/TouchIdComfortFactorDevice.h"

#include <chrono>
#include <thread>

#include "platform/interfaces/ITouchId.h"

namespace vorn {

namespace {

using Tech = LocalFactorTechnology;

class ThreadSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t millis) override { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }
};

}  // namespace

// A null sleeper is replaced by one that really blocks the thread.
TouchIdComfortFactorDevice::TouchIdComfortFactorDevice(std::shared_ptr<Sleeper> sleeper)
    : sleeper_(sleeper ? std::move(sleeper) : std::make_shared<ThreadSleeper>()) {}

LocalFactorTechnology TouchIdComfortFactorDevice::technologyOf(std::int32_t biometryType) {
    switch (biometryType) {
        case ITouchId::TOUCH_ID: return Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID;
        case ITouchId::FACE_ID: return Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID;
        // Other types become unknown, for which `getTechnologies` lists nothing.
        default: return Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN;
    }
}

std::vector<LocalFactorTechnology> TouchIdComfortFactorDevice::getTechnologies() {
    const auto touch = ITouchId::create();
    if (!touch || !touch->isSupported()) {
        return {};
    }
    const Tech technology = technologyOf(touch->getBiometryType());
    if (technology == Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN) {
        return {};
    }
    return {technology};
}

ComfortFactorDevice::Verdict TouchIdComfortFactorDevice::checkBiometric(LocalFactorTechnology technology,
                                                                        const std::string& reason) {
    // A fresh interface for each check: its status starts open.
    const auto touch = ITouchId::create();
    // A mismatch ends before any prompt: Face ID asked for on a Touch ID device is not available.
    if (!touch || !touch->isSupported() || technologyOf(touch->getBiometryType()) != technology) {
        return Verdict::NOT_AVAILABLE;
    }
    std::int32_t status = ITouchId::STATUS_OPEN;
    try {
        touch->authenticate(reason);
        // Read once, so a limit changed during the polling applies from the next check on.
        const std::int64_t limit = pollLimit_.load();
        std::int64_t waited = 0;
        status = touch->getStatus();
        // `waited` adds up the requested sleeps, not clock time. A status already final skips the
        // sleep, and a limit of zero reads the status just once.
        while (status == ITouchId::STATUS_OPEN && waited < limit) {
            sleeper_->sleepMillis(POLL_MILLIS);
            waited += POLL_MILLIS;
            status = touch->getStatus();
        }
    } catch (const std::exception&) {
        return Verdict::NOT_AVAILABLE;
    }
    // A prompt still open at the limit comes out as not available.
    return fromTouchIdStatus(status);
}

}  // namespace vorn
