#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/util/CoreUtils.h"
#include "platform/display/Component.h"

namespace vorn {

// Moving work between the dispatch thread and other threads, waiting for a
// form, and the native view behind a peer component. Work goes to the
// installed display; without one it runs at once on the calling thread.
class Utils : public CoreUtils {
public:
    // Always false here: the display always offers a code scanner. Only a
    // test-hooks build can make it pretend to be the simulator.
    static bool isEmulator();
    // Waits up to 5000 ms.
    static bool waitForForm(const std::optional<std::string>& name);
    // Checks every 10 ms until the current form has the name; false at the
    // time-out. While no form is shown the form counts as not shown yet.
    // Not on the dispatch thread.
    static bool waitForForm(const std::optional<std::string>& name, std::int64_t timeout);
    // With 0 passes: at once on the dispatch thread, else queued; with n > 0
    // after n passes through the queue.
    static void callSerially(std::int32_t passes, std::function<void()> runnable);
    // A new thread that ends after the runnable (joined when the
    // application ends).
    static void call(std::function<void()> runnable);
    // 0 without a component; otherwise the native view's handle.
    static std::int64_t getNativePeer(const std::shared_ptr<Component>& peer);
};

}  // namespace vorn
