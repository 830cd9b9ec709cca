#pragma once

#include <memory>

#include "core/ports/VornCoreExtObjectPort.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/base/Installed.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {

class VornCoreExtObjectProfile;

// The four extension-object handlers (management, crypto, template, browser
// control) as the core relies on them: their answers on methods and profiles,
// and the objects of each run. The extension-object layer installs its
// handlers in `ref`; until then every profile is accepted, no method is
// supported and runs get the object-less port.
class VornCoreExtObjectHandlers {
public:
    virtual ~VornCoreExtObjectHandlers() = default;
    // Called only for the four handled types.
    virtual bool isMethodSupported(EOPTypeName type, VornObjectMethod method) const = 0;
    virtual bool verifySecurityProfile(EOPTypeName type, const VornCoreExtObjectProfile& profile) const = 0;
    // New objects for one run (or one local request).
    virtual std::unique_ptr<VornCoreExtObjectPort> newObjectPort() const {
        return std::make_unique<VornCoreExtObjectPort>();
    }

    static Installed<const VornCoreExtObjectHandlers> ref;
    static std::shared_ptr<const VornCoreExtObjectHandlers> get();
};

}  // namespace vorn
