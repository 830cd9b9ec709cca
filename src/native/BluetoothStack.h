#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// What the discovery engine needs of a Bluetooth stack: state reports, the
// connected LE peripherals offering a service, the connected accessories and
// the outputs of the current audio route. No stack of this desktop is
// offered (a device's address is no proof of its presence); tests script one.
class BluetoothStack {
public:
    // Reported states.
    static constexpr std::int32_t STATE_UNKNOWN = 0;
    static constexpr std::int32_t STATE_RESETTING = 1;
    static constexpr std::int32_t STATE_UNSUPPORTED = 2;
    static constexpr std::int32_t STATE_UNAUTHORIZED = 3;
    static constexpr std::int32_t STATE_POWERED_OFF = 4;
    static constexpr std::int32_t STATE_POWERED_ON = 5;

    struct Peripheral {
        std::optional<std::string> name;
        Bytes identifier;            // 16 bytes
        std::string identifierText;  // its standard text form
    };
    struct AudioPort {
        std::string type;
        std::optional<std::string> name;
        std::string uid;
    };
    struct Listener {
        std::function<void(std::int32_t state)> stateChanged;
        std::function<void()> accessoryConnected;
    };

    virtual ~BluetoothStack() = default;
    // Reports arrive on the stack's threads until `close`.
    virtual void open(Listener listener) = 0;
    virtual void close() = 0;
    virtual std::vector<Peripheral> connectedPeripherals(const std::string& service) = 0;
    // Serial numbers.
    virtual std::vector<std::string> connectedAccessories() = 0;
    virtual std::vector<AudioPort> audioOutputs() = 0;
};

}  // namespace vorn
