#include "app/devices/BTCacheBinding.h"

#include "app/devices/BTCache.h"

namespace vorn {

OptBytes BTCacheBinding::checkDevice(const std::optional<std::string>& digest) { return BTCache::checkDevice(digest); }

void BTCacheBinding::updateDevices(const std::vector<std::shared_ptr<DeviceInfo>>& devices) {
    BTCache::updateDevices(devices);
}

}  // namespace vorn
