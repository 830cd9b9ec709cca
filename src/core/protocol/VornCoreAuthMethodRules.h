#pragma once

#include <memory>

#include "vocabulary/base/Installed.h"

namespace vorn {

class VornCoreSecurityProfile;

// The authentication method's two profile rules that the crypto facade asks.
// The authentication method may install its own in `ref`; the default follows
// the method's published rules over the capability checks of the crypto layer.
class VornCoreAuthMethodRules {
public:
    virtual ~VornCoreAuthMethodRules() = default;
    virtual bool verifySecurityProfile(const VornCoreSecurityProfile& profile) const;
    // Completes `finalProfile` from the server's profile and the local limits.
    virtual VornCoreSecurityProfile& securityParametersLocalControl(VornCoreSecurityProfile& finalProfile,
                                                                    const VornCoreSecurityProfile& serverProfile,
                                                                    const VornCoreSecurityProfile* localProfile) const;

    static Installed<const VornCoreAuthMethodRules> ref;
    static std::shared_ptr<const VornCoreAuthMethodRules> get();
};

}  // namespace vorn
