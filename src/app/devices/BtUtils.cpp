#include "app/devices/BtUtils.h"

#include <thread>

#include "app/devices/BTAction.h"
#include "app/devices/BTCache.h"
#include "env/VornUserWorkflowHtml.h"
#include "foundation/util/CoreUtils.h"
#include "platform/run/Clock.h"

namespace vorn {
namespace {

// The visibility check's discovery: what it detects goes to the check.
class VisibilityListener : public BTAction {
public:
    void newDetection(const std::vector<std::shared_ptr<DeviceInfo>>& devices) override {
        BtUtils::updateDetection(devices);
    }
};

}  // namespace

std::mutex BtUtils::mutex_;
std::vector<std::shared_ptr<DeviceInfo>> BtUtils::detected_;

void BtUtils::updateDetection(const std::vector<std::shared_ptr<DeviceInfo>>& devices) {
    BTCache::updateDevices(devices);
    std::lock_guard lock(mutex_);
    detected_.insert(detected_.end(), devices.begin(), devices.end());
}

std::vector<std::shared_ptr<DeviceInfo>> BtUtils::detections() {
    std::lock_guard lock(mutex_);
    return detected_;
}

bool BtUtils::checkDeviceVisibility(const std::optional<std::string>& digest) {
    if (!digest) {
        return false;  // no digest names no device
    }
    if (BTCache::checkDevice(digest)) {
        return true;
    }
    auto listener = std::make_shared<VisibilityListener>();
    std::thread discovery([listener] { listener->run(); });
    const auto clock = Clock::get();
    const std::int64_t end = clock->nowMillis() + VISIBILITY_TIMEOUT;
    bool found = false;
    std::int64_t now = clock->nowMillis();
    while (now < end) {
        try {
            for (const auto& device : detections()) {
                if (device && VornUserWorkflowHtml::doHexDigest(device->getUuid()) == digest) {
                    found = true;
                    break;
                }
            }
            if (found) {
                break;
            }
            CoreUtils::ThreadSleep(VISIBILITY_POLL);
        } catch (...) {
            // a failed round is only a round without a result
        }
        now = clock->nowMillis();
    }
    listener->stop();
    discovery.join();  // ends at its next poll
    std::lock_guard lock(mutex_);
    detected_.clear();
    return found;
}

}  // namespace vorn
