#pragma once

#include <string_view>

#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/VornObjectParameter.h"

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
    // This installation is the secondary one of the link.
    virtual bool isSecondaryVorn() const { return false; }
    // This installation receives the replica factor.
    virtual bool isTargetVornRf() const { return false; }
    // The key of the shared secret that travels over the link, derived from the
    // link secret; none while the link has no secret. The caller wipes it.
    virtual OptBytes getLinkSecondarySecret(std::string_view /*macAlgorithm*/, std::string_view /*coding*/) const {
        return std::nullopt;
    }
};

}  // namespace vorn
