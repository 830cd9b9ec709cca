#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "env/DeviceInfo.h"
#include "platform/interfaces/IBluetooth.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// One Bluetooth discovery: starts the device's discovery, polls it every
// 1000 ms for up to 240000 ms and hands each poll's newly seen devices to
// `newDetection`. It ends when stopped, when the status leaves the running
// set {0, 1, -1, 4, 3} (so on 2 and 5), or at the time-out. `run` blocks;
// callers give it a thread of its own.
class BTAction {
public:
    static constexpr std::int64_t POLL_INTERVAL = 1000;
    static constexpr std::int64_t TIMEOUT = 240000;

    BTAction() = default;
    virtual ~BTAction() = default;
    BTAction(const BTAction&) = delete;
    BTAction& operator=(const BTAction&) = delete;

    virtual void run();
    virtual bool isFinish() const { return finished_.load(); }
    // The devices first seen in one poll, possibly none; nothing here.
    virtual void newDetection(const std::vector<std::shared_ptr<DeviceInfo>>& devices);
    // The devices first seen since the last call, now recorded.
    virtual std::vector<std::shared_ptr<DeviceInfo>> checkNewDevices();
    // The discovery ends at its next poll.
    virtual void stop() { stop_ = true; }

    // Whether a supported discovery side is there (a new lookup each time).
    static bool isSupported();
    // The identity text made for a device the side names none for: the
    // SHA-256 of its bytes, upper-case hexadecimal bytes without leading
    // zeros, "-" before every fourth byte.
    static std::optional<std::string> createUuidString(const OptBytes& uuid);

private:
    class Poll;

    void iniBTAction();
    void deinitBTAction();
    std::shared_ptr<IBluetooth> side();
    std::optional<std::string> getUuidString(std::int32_t position, const Bytes& uuid, IBluetooth& native);

    std::mutex mutex_;
    std::map<std::int32_t, std::string> uuidByPosition_;
    std::map<std::string, std::shared_ptr<DeviceInfo>> found_;
    std::shared_ptr<IBluetooth> native_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace vorn
