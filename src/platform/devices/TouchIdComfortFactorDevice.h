#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/devices/ComfortFactorDevice.h"
#include "platform/run/Sleeper.h"

namespace vorn {

// The device's biometric check through the native ITouchId: the technology
// its biometry type names, a prompt started and polled until it ends. A prompt
// still open after the poll limit counts as not available, never as passed.
// It reads no possession factor and sees no Bluetooth device.
class TouchIdComfortFactorDevice : public ComfortFactorDevice {
public:
    static constexpr std::int64_t POLL_MILLIS = 100;
    static constexpr std::int64_t DEFAULT_POLL_LIMIT_MILLIS = 120'000;

    // Waits through `sleeper` (the thread's own sleep when none).
    explicit TouchIdComfortFactorDevice(std::shared_ptr<Sleeper> sleeper = nullptr);

    void setPollLimitMillis(std::int64_t millis) { pollLimit_.store(millis); }

    std::vector<LocalFactorTechnology> getTechnologies() override;
    Verdict checkBiometric(LocalFactorTechnology technology, const std::string& reason) override;
    OptBytes readPossessionSecret(LocalFactorTechnology) override { return std::nullopt; }
    bool isBtDeviceVisible() override { return false; }

    // The technology of a biometry type of ITouchId; UNKNOWN for another.
    static LocalFactorTechnology technologyOf(std::int32_t biometryType);

private:
    std::shared_ptr<Sleeper> sleeper_;
    std::atomic<std::int64_t> pollLimit_{DEFAULT_POLL_LIMIT_MILLIS};
};

}  // namespace vorn
