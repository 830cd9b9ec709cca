/*
 * Forwards both calls unchanged to the static functions of BTCache, adding no checks or state
 * here.
 */
#include "app/BTCacheBinding.h"

#include "app/BTCache.h"

namespace vorn {

OptBytes BTCacheBinding::checkDevice(const std::optional<std::string>& digest) { return BTCache::checkDevice(digest); }

void BTCacheBinding::updateDevices(const std::vector<std::shared_ptr<DeviceInfo>>& devices) {
    BTCache::updateDevices(devices);
}

}  // namespace vorn
