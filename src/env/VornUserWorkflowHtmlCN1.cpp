#include "env/VornUserWorkflowHtmlCN1.h"

#include "core/Color.h"
#include "core/VornCoreVornId.h"
#include "crypto/VornCryptoServices.h"
#include "env/DeviceIdentification.h"
#include "foundation/CoreUtils.h"
#include "foundation/Log.h"
#include "platform/DeviceManager.h"
#include "platform/IBluetooth.h"
#include "platform/ITouchId.h"

namespace vorn {

namespace {
constexpr std::int64_t POLL_MILLIS = 100;
}  // namespace

VornUserWorkflowHtmlCN1::VornUserWorkflowHtmlCN1(std::shared_ptr<VornGuiPort> webGui,
                                                 std::shared_ptr<PictureBoardPort> boards,
                                                 std::shared_ptr<VornStoreDisc> disc,
                                                 std::shared_ptr<VornLocalTablesPort> tables,
                                                 std::shared_ptr<VornRes> res)
    : VornUserWorkflowHtml(std::move(webGui), std::move(boards), std::move(disc), std::move(tables), std::move(res)) {}

void VornUserWorkflowHtmlCN1::setDeviceHooks(DeviceHooks hooks) {
    std::lock_guard lock(hooksMutex_);
    hooks_ = std::move(hooks);
}

std::string VornUserWorkflowHtmlCN1::modelName() const {
    return simulator() ? std::string("Emulator") : DeviceManager::get()->getCurrentDeviceModel();
}

std::shared_ptr<VornCoreVornId> VornUserWorkflowHtmlCN1::getVornId() {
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

std::vector<LocalFactorTechnology> VornUserWorkflowHtmlCN1::getAvailableComfortFactorTechnology(std::int32_t) {
    std::vector<LocalFactorTechnology> offered;
    const bool simulated = simulator();
    const auto touch = ITouchId::create();
    const bool biometric = touch && touch->isSupported();
    const std::int32_t type = biometric ? touch->getBiometryType() : 0;
    if ((biometric && type == ITouchId::TOUCH_ID) || simulated) {
        offered.emplace_back(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID);
    }
    if ((biometric && type == ITouchId::FACE_ID) || simulated) {
        offered.emplace_back(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FACE_ID);
    }
    if (IBluetooth::get()->isSupported() || simulated) {
        offered.emplace_back(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE);
    }
    if (simulated) {
        offered.emplace_back(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG);
    }
    return offered;
}

OptBytes VornUserWorkflowHtmlCN1::getHwIdentification(std::int32_t) {
    try {
        const std::string uuid = DeviceManager::get()->getUUID();
        return VornCryptoServices::doDigest(Bytes(uuid.begin(), uuid.end()), "SHA-1");
    } catch (const std::exception& error) {
        Log::e("VornCoreIO", error.what(), error);
        return std::nullopt;
    }
}

bool VornUserWorkflowHtmlCN1::isBtDeviceVisible(std::int32_t) {
    std::function<bool(const Text&)> visible;
    {
        std::lock_guard lock(hooksMutex_);
        visible = hooks_.btVisible;
    }
    return visible && visible(getBtHashHelp());
}

VornUserWorkflowHtmlCN1::Text VornUserWorkflowHtmlCN1::getPushToken() {
    std::function<Text()> token;
    {
        std::lock_guard lock(hooksMutex_);
        token = hooks_.pushToken;
    }
    return token ? token() : std::nullopt;
}

std::optional<std::int32_t> VornUserWorkflowHtmlCN1::getDefaultSecurity() { return gui()->getPrefs().securityLevel; }

std::int32_t VornUserWorkflowHtmlCN1::getLocalFactorFingerprintTouchId(const Text& reason, const Text&, const Text&) {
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
    const auto touch = ITouchId::create();
    if (!touch || !touch->isSupported()) {
        return 0;
    }
    touch->authenticate(reason.value_or(""));
    const std::int64_t limit = touchIdPollLimit_.load();
    std::int64_t waited = 0;
    std::int32_t status = touch->getStatus();
    while (status == ITouchId::STATUS_OPEN && waited < limit) {
        CoreUtils::ThreadSleep(POLL_MILLIS);
        waited += POLL_MILLIS;
        status = touch->getStatus();
    }
    Log::v("VornUserWorkflowHtmlCN1", "BIO STATUS: " + std::to_string(status));
    if (status == ITouchId::STATUS_AUTHENTICATED) {
        return 1;
    }
    return status == ITouchId::STATUS_FAILED ? -1 : 0;
}

OptBytes VornUserWorkflowHtmlCN1::getWarningIcon() {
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
