#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorn {

class Container;

// One camera scan as the main form runs it: `run` (under invoke-and-block)
// shows the preview in the camera container and returns when a code was
// read, the user cancelled or `stop` was called. The status then: 1 a code
// was read, 2 still scanning when the wait ended (time-out or stop), -1
// cancelled. The program installs the scanner's factory.
class QRScanAction {
public:
    static constexpr std::int32_t STATUS_DONE = 1;
    static constexpr std::int32_t STATUS_SCANNING = 2;
    static constexpr std::int32_t STATUS_CANCELLED = -1;

    using Factory = std::function<std::shared_ptr<QRScanAction>(std::shared_ptr<Container> camera)>;

    virtual ~QRScanAction() = default;
    virtual void run() = 0;
    // Any thread.
    virtual void stop() = 0;
    virtual std::optional<std::string> getResult() = 0;
    virtual std::int32_t getStatus() = 0;

    // None: no scanner on this device.
    static Factory getFactory();
    static void setFactory(Factory factory);
};

}  // namespace vorn
