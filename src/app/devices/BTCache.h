#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "env/DeviceInfo.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The process's recently detected Bluetooth devices. A device counts as near
// for 60000 ms after it was detected; it is recognised by the digest text
// of its identity bytes. Entries expire only when a check runs.
class BTCache {
public:
    BTCache() = delete;

    static void updateDevices(const std::vector<std::shared_ptr<DeviceInfo>>& devices);
    // Drops the entries older than the interval.
    static void clearDevices();
    // The identity bytes of the first fresh device with that digest; none.
    static OptBytes checkDevice(const std::optional<std::string>& digest);
    static std::int64_t cacheInterval();
    static void reset();  // tests

private:
    static std::int64_t now();
    static std::mutex mutex_;
    static std::vector<std::shared_ptr<DeviceInfo>> devices_;
};

}  // namespace vorn
