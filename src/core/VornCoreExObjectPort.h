#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreBrowserVariable.h"
#include "core/VornCoreChars.h"
#include "core/VornCoreResult.h"
#include "vocabulary/EOPTypeName.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {

class KELMARresponse;
class VornCoreActionRecord;
class VornCoreEnv;
class VornCoreIdRecord;
class VornCoreLocalLink;
class VornCoreRunPort;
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
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    virtual ~VornCoreExObjectPort() = default;

    // --- what the protocol engine calls during an init, re-init or open
    // The home server's identity map for the provider, fetched through a
    // secondary exchange; none when there is none.
    virtual std::shared_ptr<VornCoreActionRecord> getHomeVornMap(const OptChars& /*spId*/,
                                                                 const std::optional<std::string>& /*url*/,
                                                                 VornCoreIdRecord& /*record*/,
                                                                 VornCoreRunEngine& /*engine*/) {
        return nullptr;
    }
    // Adds the action record that lists the client's servers.
    virtual void writeVuxMap(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}
    virtual void asyncInitMgmtObject(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/,
                                     VornCoreRunPort* /*secondaryCore*/) {}
    virtual void setHomeVux(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}
    virtual void syncVornMaps(VornCoreRunEngine& /*engine*/) {}
    virtual void setLfSupport(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}
    virtual void setOffLineSupport(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}
    // True when the link produced something to send.
    virtual bool replicaIdentityLink(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/, bool /*init*/) {
        return false;
    }
    // The implicit work of an init of the crypto and browser-control objects;
    // true when it produced something to send.
    virtual bool implicitInit(EOPTypeName /*type*/, VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {
        return false;
    }
    // The second half of a factor recovery, at the start of every object update.
    virtual void recoverLocalFactorWithInit2(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/,
                                             bool /*primary*/) {}
    // Applies one object's synchronisation records (management, crypto, template, browser control).
    virtual void doUpdate(EOPTypeName /*type*/, VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/,
                          const ActionRecords& /*records*/, VornCoreLocalLink* /*localLink*/) {}
    // Writes the synchronisation records of the object at `objectIndex` (the
    // crypto object's with index -1, once for the identity).
    virtual void doSynchronize(EOPTypeName /*type*/, VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/,
                               std::int32_t /*objectIndex*/) {}
    // The second halves that wait for the final acknowledgement.
    virtual void verifyLocalFactorWithInit2(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}
    virtual void verifyLocalFactor2(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}
    virtual void identityLinkEnd(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/,
                                 const KELMARresponse& /*response*/) {}
    virtual void createMeetingRoomByStory2(VornCoreRunEngine& /*engine*/) {}
    virtual void enterMeetingRoomByStory2(VornCoreRunEngine& /*engine*/) {}
    virtual void primaryLocalLink2(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/, bool /*flag*/) {}
    virtual void templateInit2(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}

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
