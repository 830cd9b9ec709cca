#pragma once

#include <memory>

#include "PeerSetup.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "protocol/messages/parts/SecurityParametersType.h"

namespace vorn {

// The security parameters the peer proposes, their wire element, the client's
// own parameters read back from its reply, and the profile both then use.
class PeerProfile {
public:
    PeerProfile() = delete;

    // The proposal as the client reads it at the setup's generation.
    static VornCoreSecurityProfile offered(const PeerSetup& setup);
    static std::shared_ptr<SecurityParametersType> element(const VornCoreSecurityProfile& offered,
                                                           const PeerSetup& setup);
    // The client's own parameters from its element (what it signs).
    static VornCoreSecurityProfile clients(const SecurityParametersType& element);
    // The agreed profile: the proposal's names, the larger lengths.
    static VornCoreSecurityProfile agreed(const VornCoreSecurityProfile& offered,
                                          const VornCoreSecurityProfile& clients);
};

}  // namespace vorn
