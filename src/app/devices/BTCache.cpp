#include "app/devices/BTCache.h"

#include "core/ports/VornCoreSystemIO.h"
#include "env/VornUserWorkflowHtml.h"
#include "localfactor/VornLocalSecurityProfile.h"

namespace vorn {

std::mutex BTCache::mutex_;
std::vector<std::shared_ptr<DeviceInfo>> BTCache::devices_;

std::int64_t BTCache::cacheInterval() {
    static const std::int64_t interval = VornLocalSecurityProfile().getCacheBluetoothInterval();
    return interval;
}

std::int64_t BTCache::now() { return VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis(); }

void BTCache::updateDevices(const std::vector<std::shared_ptr<DeviceInfo>>& devices) {
    std::lock_guard lock(mutex_);
    for (const auto& device : devices) {
        if (device) {
            devices_.push_back(device);
        }
    }
}

void BTCache::clearDevices() {
    std::lock_guard lock(mutex_);
    if (devices_.empty()) {
        return;
    }
    const std::int64_t limit = now() - cacheInterval();
    std::vector<std::shared_ptr<DeviceInfo>> kept;
    for (const auto& device : devices_) {
        if (device->getTimestamp() >= limit) {
            kept.push_back(device);
        }
    }
    devices_ = std::move(kept);
}

OptBytes BTCache::checkDevice(const std::optional<std::string>& digest) {
    if (!digest) {
        return std::nullopt;  // no digest names no device
    }
    {
        std::lock_guard lock(mutex_);
        if (devices_.empty()) {
            return std::nullopt;
        }
    }
    clearDevices();
    std::lock_guard lock(mutex_);
    const std::int64_t at = now();
    for (const auto& device : devices_) {
        if (VornUserWorkflowHtml::doHexDigest(device->getUuid()) == digest &&
            at - device->getTimestamp() < cacheInterval()) {
            return device->getUuid();
        }
    }
    return std::nullopt;
}

void BTCache::reset() {
    std::lock_guard lock(mutex_);
    devices_.clear();
}

}  // namespace vorn
