#pragma once

#include <memory>

#include "vocabulary/EOPTypeName.h"
#include "vocabulary/Installed.h"
#include "vocabulary/VornObjectMethod.h"

namespace vorn {

class VornCoreExtObjectProfile;

// The answers of the four extension-object handlers (management, crypto,
// template, browser control) that the core relies on. The extension-object
// layer installs its handlers' answers in `ref`; until then every profile is
// accepted and no method is supported.
class VornCoreExObjectHandlers {
public:
    virtual ~VornCoreExObjectHandlers() = default;
    // Called only for the four handled types.
    virtual bool isMethodSupported(EOPTypeName type, VornObjectMethod method) const = 0;
    virtual bool verifySecurityProfile(EOPTypeName type, const VornCoreExtObjectProfile& profile) const = 0;

    static Installed<const VornCoreExObjectHandlers> ref;
    static std::shared_ptr<const VornCoreExObjectHandlers> get();
};

}  // namespace vorn
