#pragma once

#include "vocabulary/VornObjectParameter.h"

namespace vorn {

// The local link between two installations as the core and the local-factor
// code see it: an object owned by the run's management object and handed on
// to the local-factor update unchanged (it may be absent there).
class VornCoreLocalLink {
public:
    virtual ~VornCoreLocalLink() = default;
    // The link's current action, e.g. VOMP_PRIMARY_VERIFICATION while it
    // verifies a factor; VOMP_NONE when it does nothing.
    virtual VornObjectParameter getAction() const = 0;
};

}  // namespace vorn
