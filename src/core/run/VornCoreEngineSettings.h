#pragma once

#include <cstdint>
#include <memory>

#include "vocabulary/base/Installed.h"

namespace vorn {

// The engine's safety settings, installed in `ref` (the defaults without one).
struct VornCoreEngineSettings {
    // The lowest negotiated version index a run accepts; below it (an absent
    // version included) the first handler answers VORN_RC_UV.
    std::int32_t outVersionFloor = 3;
    // The first variant without a key agreement sends the session key in the
    // clear; it is refused with VORN_RC_UPR unless this is set.
    bool allowPlainSessionKey = false;

    static Installed<const VornCoreEngineSettings> ref;
    static std::shared_ptr<const VornCoreEngineSettings> get();
};

}  // namespace vorn
