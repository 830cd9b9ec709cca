#pragma once

#include "core/VornCoreChars.h"
#include "vocabulary/Bytes.h"

namespace vorn {

class VornCoreMemory;
class VornCoreLocalSecurityProfile;

// What the identity core needs of the running local-factor manager: its
// replica-factor removal, the core's identity memory and the local profile.
class VornCoreLocalFactorPort {
public:
    virtual ~VornCoreLocalFactorPort() = default;
    virtual void removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool temporary) = 0;
    virtual VornCoreMemory& getCoreMemory() = 0;
    virtual const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const = 0;
};

}  // namespace vorn
