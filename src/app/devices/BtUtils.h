#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "env/DeviceInfo.h"

namespace vorn {

// Whether the user's Bluetooth device is near: found in the cache, or
// detected by a discovery of its own within 30000 ms (looked for every
// 50 ms). Blocks the calling thread.
class BtUtils {
public:
    static constexpr std::int64_t VISIBILITY_TIMEOUT = 30000;
    static constexpr std::int64_t VISIBILITY_POLL = 50;

    BtUtils() = delete;

    static bool checkDeviceVisibility(const std::optional<std::string>& digest);
    // Into the cache and the running check's detections.
    static void updateDetection(const std::vector<std::shared_ptr<DeviceInfo>>& devices);

private:
    static std::vector<std::shared_ptr<DeviceInfo>> detections();
    static std::mutex mutex_;
    static std::vector<std::shared_ptr<DeviceInfo>> detected_;
};

}  // namespace vorn
