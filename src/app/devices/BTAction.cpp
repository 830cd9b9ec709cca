#include "app/devices/BTAction.h"

#include <cctype>

#include "app/forms/Utils.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/util/CoreUtils.h"
#include "foundation/log/Log.h"

namespace vorn {
namespace {

constexpr const char* TAG = "BTAction";

}  // namespace

// One poll of the running discovery.
class BTAction::Poll : public CoreUtils::Guard {
public:
    Poll(BTAction& action, std::shared_ptr<IBluetooth> native) : action_(action), native_(std::move(native)) {}

    bool isFinished() override {
        const std::int32_t status = native_->getStatus();
        Log::d(TAG, "status: " + std::to_string(status));
        action_.newDetection(action_.checkNewDevices());
        return action_.stop_.load() || !IBluetooth::isRunningStatus(status);
    }

private:
    BTAction& action_;
    std::shared_ptr<IBluetooth> native_;
};

bool BTAction::isSupported() {
    const auto native = IBluetooth::create();
    return native && native->isSupported();
}

void BTAction::newDetection(const std::vector<std::shared_ptr<DeviceInfo>>& /*devices*/) {}

std::shared_ptr<IBluetooth> BTAction::side() {
    std::lock_guard lock(mutex_);
    return native_;
}

void BTAction::iniBTAction() {
    std::lock_guard lock(mutex_);
    if (!native_) {
        native_ = IBluetooth::create();
    }
}

void BTAction::deinitBTAction() {
    std::lock_guard lock(mutex_);
    if (native_) {
        native_->stop();
        native_.reset();
    }
}

void BTAction::run() {
    Log::d(TAG, "Start listening...");
    finished_ = false;
    if (Utils::isEmulator()) {
        std::vector<std::shared_ptr<DeviceInfo>> samples;
        for (const std::string name : {"bt1", "bt2", "bt3"}) {
            samples.push_back(std::make_shared<DeviceInfo>(name, Bytes(name.begin(), name.end()), "uuid-" + name, 0));
        }
        newDetection(samples);
    } else {
        iniBTAction();
        const auto native = side();
        if (native && native->isSupported()) {
            native->start();
            Log::d(TAG, "Prepared to listen to: BTAction");
            Poll poll(*this, native);
            CoreUtils::waitFor(POLL_INTERVAL, TIMEOUT, poll);
        }
        deinitBTAction();
    }
    finished_ = true;
}

std::optional<std::string> BTAction::createUuidString(const OptBytes& uuid) {
    OptBytes digest;
    try {
        digest = VornCryptoServices::doDigest(uuid ? uuid : OptBytes(Bytes{}), "SHA-256");
    } catch (const std::exception& error) {
        Log::e(TAG, error.what());
        return std::nullopt;
    }
    if (!digest) {
        return std::nullopt;
    }
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t k = 0; k < digest->size(); ++k) {
        if (k >= 1 && k % 4 == 0) {
            text.push_back('-');
        }
        const std::uint8_t b = (*digest)[k];
        if (b >= 16) {
            text.push_back(HEX[b >> 4]);
        }
        text.push_back(HEX[b & 0x0F]);
    }
    Log::d(TAG, "UUID: " + text);
    return text;
}

std::optional<std::string> BTAction::getUuidString(std::int32_t position, const Bytes& uuid, IBluetooth& native) {
    if (auto text = native.getFoundDeviceUUIDString(position)) {
        return text;
    }
    std::lock_guard lock(mutex_);
    if (const auto kept = uuidByPosition_.find(position); kept != uuidByPosition_.end()) {
        return kept->second;
    }
    auto made = createUuidString(uuid);
    if (made) {
        uuidByPosition_[position] = *made;
    }
    return made;
}

std::vector<std::shared_ptr<DeviceInfo>> BTAction::checkNewDevices() {
    std::vector<std::shared_ptr<DeviceInfo>> fresh;
    const auto native = side();
    if (!native) {
        return fresh;
    }
    for (std::int32_t i = 0; i < native->getFoundCount(); ++i) {
        const Bytes uuid = native->getFoundDeviceUUID(i);
        const auto uuidString = getUuidString(i, uuid, *native);
        const std::string key = uuidString.value_or("");
        {
            std::lock_guard lock(mutex_);
            if (found_.contains(key)) {
                continue;
            }
        }
        auto device = std::make_shared<DeviceInfo>(native->getFoundDeviceName(i), uuid, uuidString,
                                                   native->getFoundDeviceType(i));
        Log::d(TAG, "Registering: " + key);
        {
            std::lock_guard lock(mutex_);
            found_.emplace(key, device);
        }
        fresh.push_back(std::move(device));
    }
    return fresh;
}

}  // namespace vorn
