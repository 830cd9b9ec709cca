#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/interfaces/NativeInterface.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

// The device's Bluetooth discovery: `start`, then polls of the status and of
// the found list, then `stop`. Found devices are addressed by their index in
// a list that only grows (the same device may be listed more than once);
// reads after `stop` still see it.
class IBluetooth : public NativeInterface {
public:
    static constexpr const char* NAME = "IBluetooth";

    // Discovery statuses.
    static constexpr std::int32_t STATUS_STARTED = 0;        // no report of the stack yet
    static constexpr std::int32_t STATUS_ON = 1;             // connected devices were listed
    static constexpr std::int32_t STATUS_UNAUTHORIZED = 2;
    static constexpr std::int32_t STATUS_LE_UNSUPPORTED = 3;  // audio outputs still listed
    static constexpr std::int32_t STATUS_RESETTING = 4;
    static constexpr std::int32_t STATUS_UNKNOWN = 5;
    static constexpr std::int32_t STATUS_OFF = -1;

    // Found-device types.
    static constexpr std::int32_t TYPE_LE_PERIPHERAL = 0;
    static constexpr std::int32_t TYPE_AUDIO = 1;

    virtual void start() {}
    virtual void stop() {}
    virtual std::int32_t getFoundCount() { return 0; }
    virtual std::optional<std::string> getFoundDeviceName(std::int32_t /*index*/) { return std::nullopt; }
    // Empty when the record holds no identity bytes.
    virtual Bytes getFoundDeviceUUID(std::int32_t /*index*/) { return {}; }
    virtual std::optional<std::string> getFoundDeviceUUIDString(std::int32_t /*index*/) { return std::nullopt; }
    virtual std::int32_t getFoundDeviceType(std::int32_t /*index*/) { return TYPE_LE_PERIPHERAL; }
    virtual std::int32_t getStatus() { return STATUS_STARTED; }

    // Whether discovery goes on at this status.
    static bool isRunningStatus(std::int32_t status);

    // The installed interface, else a new one from the registered native
    // side; none without either.
    static std::shared_ptr<IBluetooth> create();
    // As `create`, the headless one (not supported) in place of none.
    static std::shared_ptr<IBluetooth> get();
    static Installed<IBluetooth> ref;
};

}  // namespace vorn
