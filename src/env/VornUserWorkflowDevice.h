#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "env/VornUserWorkflowHtml.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/devices/TouchIdComfortFactorDevice.h"

namespace vorn {

// The workflow the program creates: the HTML workflow with the answers that
// come from the device: who this installation is, its hardware identifier,
// the comfort technologies it offers, Touch ID and Face ID through the
// comfort-factor device (the platform's biometric check), the settings'
// default level.
class VornUserWorkflowDevice : public VornUserWorkflowHtml {
public:
    // What the application wires in from above.
    struct DeviceHooks {
        // Whether a nearby Bluetooth device matches the stored help text.
        std::function<bool(const Text& helpText)> btVisible;
        // The application's push identifier.
        std::function<Text()> pushToken;
        // The application's pictures ("warning.png").
        std::shared_ptr<const ResourceLoader> resources;
        // Waits (bounded) until the main form is shown again after the
        // system's biometric prompt covered it.
        std::function<void()> mainFormShown;
    };

    static constexpr std::int64_t DEFAULT_TOUCH_ID_POLL_LIMIT_MILLIS = 120'000;

    VornUserWorkflowDevice(std::shared_ptr<VornGuiPort> webGui, std::shared_ptr<PictureBoardPort> boards,
                            std::shared_ptr<VornStoreDisc> disc, std::shared_ptr<VornLocalTablesPort> tables,
                            std::shared_ptr<VornRes> res);

    void setDeviceHooks(DeviceHooks hooks);
    // How long a biometric prompt may stay open; after it the check counts as not possible.
    void setTouchIdPollLimitMillis(std::int64_t millis) { touchDevice_->setPollLimitMillis(millis); }
#ifdef VORN_TEST_HOOKS
    // The simulator path: every comfort technology offered, the biometric
    // check replaced by a dialog. Test builds only.
    void setSimulator(bool on) { simulator_.store(on); }
#endif
    // Takes the application's current text table (after a change of language).
    void refreshRes(std::shared_ptr<VornRes> res) { setVornRes(std::move(res)); }

    std::shared_ptr<VornCoreVornId> getVornId() override;
    std::vector<LocalFactorTechnology> getAvailableComfortFactorTechnology(std::int32_t index) override;
    OptBytes getHwIdentification(std::int32_t value) override;
    bool isBtDeviceVisible(std::int32_t index) override;
    Text getPushToken() override;
    std::optional<VornTechnology> getVornTechnology() override { return VornTechnology::CN1; }
    std::optional<std::int32_t> getDefaultSecurity() override;
    std::int32_t getLocalFactorFingerprintTouchId(const Text& reason, const Text& text, const Text& hint) override;
    OptBytes getWarningIcon() override;

    // The model name the identification carries ("Emulator" in the simulator).
    std::string modelName() const;

private:
    bool simulator() const { return simulator_.load(); }

    mutable std::mutex hooksMutex_;
    DeviceHooks hooks_;
    // The device's own biometric check (waiting through the core's sleeper),
    // the comfort-factor device unless another one is installed.
    std::shared_ptr<TouchIdComfortFactorDevice> touchDevice_;
    std::atomic<bool> simulator_{false};
};

}  // namespace vorn
