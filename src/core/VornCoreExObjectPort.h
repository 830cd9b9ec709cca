#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreBrowserVariable.h"
#include "core/VornCoreChars.h"
#include "core/VornCoreResult.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {

class VornCoreEnv;
class VornCoreIdRecord;
class VornCoreInput;
class VornCoreOffLineLoginData;
class VornCoreRunEngine;
class VornSender;

// The extension objects of one run (management object with its local link,
// browser-control object) as the run driver, the local server and the public
// entry call them. The extension-object layer supplies them through
// VornCoreExObjectHandlers; this base is what runs get without it: no objects,
// so object requests are unsupported and the rest does nothing.
class VornCoreExObjectPort {
public:
    virtual ~VornCoreExObjectPort() = default;

    // --- management object
    // Serves a local fix-code request read from a scanned code.
    virtual VornCoreResult fixCodeQr(const VornCoreInput& input, std::int32_t index, const VornCoreEnv& env,
                                     const std::shared_ptr<VornSender>& sender);
    // The login output of a legacy one-time password, made from the run's outcome; none for no output.
    virtual std::shared_ptr<VornCoreOffLineLoginData> legacyOtpLoginGuiOutput(
        const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine, bool flag,
        const VornCoreResult& result);

    // --- local link
    // The secondary side of the local link from a scanned local request; true when the link went through.
    virtual bool secondaryLocalLinkQr(const VornCoreInput& input, std::int32_t index, const VornCoreEnv& env,
                                      const std::shared_ptr<VornSender>& sender);
    // The return name that the link's secondary exchange received, or none.
    virtual OptChars getLocalLinkSecondaryVornReturnName() const { return std::nullopt; }
    virtual void displayMeetingRoomUserMessage(VornCoreRunEngine& /*engine*/) {}
    // At the end of an extended use that had a wait record.
    virtual void replicaEnd(const OptChars& /*spId*/, VornCoreRunEngine& /*engine*/) {}

    // --- browser-control object
    virtual std::optional<std::vector<VornCoreBrowserVariable>> readBrowserVariables(
        VornCoreRunEngine& /*engine*/, const OptChars& /*spId*/, const std::vector<std::string>& /*names*/) {
        return std::nullopt;
    }
    virtual bool isBrowserVariable(VornCoreRunEngine& /*engine*/, const OptChars& /*spId*/,
                                   const std::string& /*name*/) {
        return false;
    }
    // VORN_RC_NTD when the identity has no browser-control object.
    virtual VornReturnCode writeBrowserVariableValue(VornCoreRunEngine& /*engine*/,
                                                     const std::vector<VornCoreBrowserVariable>& /*variables*/) {
        return VornReturnCode::VORN_RC_NTD;
    }
};

}  // namespace vorn
