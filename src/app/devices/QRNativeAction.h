#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/Container.h"
#include "platform/interfaces/IQRNativeCalls.h"
#include "platform/run/Sleeper.h"

namespace vorn {

// One scan of a QR code through the device's scanner: its view goes into a
// container of the main form, then the scanner is polled every 200 ms for
// up to 60000 ms until it has read a code or ended, or the action is
// stopped; the text of a read code is kept, and the scanner is released on
// every path. The caller runs `run` off the dispatch thread (through
// invoke-and-block) and reads status and text afterwards; `stop` may come
// from any thread.
class QRNativeAction {
public:
    static constexpr std::int64_t POLL_MS = 200;
    static constexpr std::int64_t TIMEOUT_MS = 60000;
    static constexpr const char* TAG = "QRNativeAction";

    // Without a sleeper the installed one of the waits is used.
    QRNativeAction(std::shared_ptr<IQRNativeCalls> scanner, std::shared_ptr<Container> preview,
                   std::shared_ptr<Sleeper> sleeper = {});

    void run();
    // Ends the wait at its next poll and releases the scanner's view.
    void stop();
    // The scanner's status when the wait ended; 0 before.
    std::int32_t getStatus() const { return status_.load(); }
    // The text of the code read; none when the scan ended without one.
    std::optional<std::string> getResult() const;

private:
    struct Shared;
    void addPreview();
    void destroy();

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Sleeper> sleeper_;
    std::atomic<bool> stop_{false};
    std::atomic<std::int32_t> status_{0};
    std::optional<std::string> result_;
};

}  // namespace vorn
