#include "core/ports/VornCoreSystemIO.h"

#include <chrono>
#include <memory>

namespace vorn {

Installed<VornCoreSystemIO> VornCoreSystemIO::ref;

VornCoreSystemIO& VornCoreSystemIO::getInstance() {
    static VornCoreSystemClock systemClock;
    const auto installed = ref.get();
    // The installed instance lives in `ref` until it is replaced.
    return installed ? *installed : systemClock;
}

std::int64_t VornCoreSystemClock::getUtcCurrentTimeMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace vorn
