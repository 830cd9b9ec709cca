#include "env/VornUserWorkflowDevice.h"

#include "core/records/Color.h"
#include "core/records/VornCoreVornId.h"
#include "crypto/VornCryptoServices.h"
#include "env/DeviceIdentification.h"
#include "foundation/util/CoreUtils.h"
#include "foundation/log/Log.h"
#include "platform/devices/DeviceManager.h"
#include "platform/interfaces/IBluetooth.h"
#include "platform/interfaces/ITouchId.h"

namespace vorn {

namespace {

// Waits as the core waits, so an installed sleeper serves the biometric prompt too.
class CoreSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t millis) override { CoreUtils::ThreadSleep(millis); }
};

bool isBiometric(LocalFactorTechnology t) {
    return t == LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID ||
           t == LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FACE_ID;
}

}  // namespace

VornUserWorkflowDevice::VornUserWorkflowDevice(std::shared_ptr<VornGuiPort> webGui,
                                                 std::shared_ptr<PictureBoardPort> boards,
                                                 std::shared_ptr<VornStoreDisc> disc,
                                                 std::shared_ptr<VornLocalTablesPort> tables,
                                                 std::shared_ptr<VornRes> res)
    : VornUserWorkflowHtml(std::move(webGui), std::move(boards), std::move(disc), std::move(tables), std::move(res)),
      touchDevice_(std::make_shared<TouchIdComfortFactorDevice>(std::make_shared<CoreSleeper>())) {
    touchDevice_->setPollLimitMillis(DEFAULT_TOUCH_ID_POLL_LIMIT_MILLIS);
    const auto installed = ComfortFactorDevice::ref.get();
    setComfortFactorDevice(installed ? installed : touchDevice_);
}

void VornUserWorkflowDevice::setDeviceHooks(DeviceHooks hooks) {
    std::lock_guard lock(hooksMutex_);
    hooks_ = std::move(hooks);
}

std::string VornUserWorkflowDevice::modelName() const {
    return simulator() ? std::string("Emulator") : DeviceManager::get()->getCurrentDeviceModel();
}

std::shared_ptr<VornCoreVornId> VornUserWorkflowDevice::getVornId() {
    auto id = std::make_shared<VornCoreVornId>();
    const VornGuiPrefs prefs = gui()->getPrefs();
    id->setVornName(prefs.appName);
    id->setVornColor(Color(prefs.realColor));
    DeviceIdentification device;
    device.setManufacturer(std::string("Apple"));
    device.setModel(modelName());
    device.setProduct(std::string("iOS"));
    id->setVornType(device.stringValue());
    return id;
}

std::vector<LocalFactorTechnology> VornUserWorkflowDevice::getAvailableComfortFactorTechnology(std::int32_t) {
    std::vector<LocalFactorTechnology> offered;
    const bool simulated = simulator();
    if (simulated) {
        offered.emplace_back(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID);
        offered.emplace_back(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FACE_ID);
    } else {
        // The one biometric technology the device's check serves.
        for (const LocalFactorTechnology technology : getComfortFactorFlow()->getAvailableComfortFactorTechnology()) {
            if (isBiometric(technology)) {
                offered.push_back(technology);
                break;
            }
        }
    }
    if (IBluetooth::get()->isSupported() || simulated) {
        offered.emplace_back(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE);
    }
    if (simulated) {
        offered.emplace_back(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG);
    }
    return offered;
}

OptBytes VornUserWorkflowDevice::getHwIdentification(std::int32_t) {
    try {
        const std::string uuid = DeviceManager::get()->getUUID();
        return VornCryptoServices::doDigest(Bytes(uuid.begin(), uuid.end()), "SHA-1");
    } catch (const std::exception& error) {
        Log::e("VornCoreIO", error.what(), error);
        return std::nullopt;
    }
}

bool VornUserWorkflowDevice::isBtDeviceVisible(std::int32_t) {
    std::function<bool(const Text&)> visible;
    {
        std::lock_guard lock(hooksMutex_);
        visible = hooks_.btVisible;
    }
    if (!visible) {
        return getComfortFactorFlow()->isBtDeviceVisible();
    }
    return visible(getBtHashHelp());
}

VornUserWorkflowDevice::Text VornUserWorkflowDevice::getPushToken() {
    std::function<Text()> token;
    {
        std::lock_guard lock(hooksMutex_);
        token = hooks_.pushToken;
    }
    return token ? token() : std::nullopt;
}

std::optional<std::int32_t> VornUserWorkflowDevice::getDefaultSecurity() { return gui()->getPrefs().securityLevel; }

std::int32_t VornUserWorkflowDevice::getLocalFactorFingerprintTouchId(const Text& reason, const Text&, const Text&) {
    if (simulator()) {
        // The tester answers for the finger; the confirming button says "Yes".
        const std::int32_t verified =
            gui()->verifyDialog(std::string("Apple touch id simulation"), std::string("Verified finger or not?"),
                                std::string("Yes"), std::string("No"));
        if (verified != 0) {
            return 1;
        }
        return gui()->verifyDialog(std::string("Apple touch id simulation, YES or NO?"), std::string()) == 1 ? 0 : -1;
    }
    const auto verdict = getComfortFactorFlow()->checkBiometric(reason.value_or(""));
    std::function<void()> mainFormShown;
    {
        std::lock_guard lock(hooksMutex_);
        mainFormShown = hooks_.mainFormShown;
    }
    if (mainFormShown) {
        mainFormShown();
    }
    const std::int32_t result = touchIdResult(verdict);
    Log::v("VornUserWorkflowHtmlCN1", "BIO STATUS: " + std::to_string(result));
    return result;
}

OptBytes VornUserWorkflowDevice::getWarningIcon() {
    std::shared_ptr<const ResourceLoader> resources;
    {
        std::lock_guard lock(hooksMutex_);
        resources = hooks_.resources;
    }
    if (!resources) {
        return std::nullopt;
    }
    const auto picture = resources->read("warning.png");
    return picture ? OptBytes(Bytes(picture->begin(), picture->end())) : std::nullopt;
}

}  // namespace vorn
