#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/VornCoreBrowserVariable.h"
#include "core/VornCoreChars.h"
#include "core/run/VornCoreResult.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class KELMARresponse;
class VornCoreActionRecord;
class VornCoreAuthVector;
class VornCoreEnv;
class VornCoreIdRecord;
class VornCoreLocalLink;
class VornCoreRunPort;
class VornCoreInput;
class VornCoreOffLineLoginData;
class VornCoreRunEngine;
class VornCoreVuxIdRecord;
class VornSender;

// The extension objects of one run (management object with its local link,
// browser-control object) as the run driver, the local server and the public
// entry call them. The extension-object layer supplies them through
// VornCoreExtObjectHandlers; this base is what runs get without it: no objects,
// so object requests are unsupported and the rest does nothing.
class VornCoreExtObjectPort {
public:
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    virtual ~VornCoreExtObjectPort() = default;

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
    virtual void applyReceivedRevocation(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/,
                                             bool /*primary*/) {}
    // Applies one object's synchronisation records (management, crypto, template, browser control).
    virtual void doUpdate(EOPTypeName /*type*/, VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/,
                          const ActionRecords& /*records*/, VornCoreLocalLink* /*localLink*/) {}
    // Writes the synchronisation records of the object at `objectIndex` (the
    // crypto object's with index -1, once for the identity).
    virtual void doSynchronize(EOPTypeName /*type*/, VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/,
                               std::int32_t /*objectIndex*/) {}
    // The second halves that wait for the final acknowledgement.
    // A factor verification with init: verifies or makes the factors.
    virtual void verifyOrCreateLfOnAck(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}
    // A factor verification: verifies the requested factor.
    virtual void verifyLfOnAck(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}
    virtual void identityLinkEnd(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/,
                                 const KELMARresponse& /*response*/) {}
    // The meeting room by story, on the side that made the story.
    virtual void takeCreateRoomAnswer(VornCoreRunEngine& /*engine*/) {}
    // The meeting room by story, on the side that entered the story.
    virtual void takeEnterRoomAnswer(VornCoreRunEngine& /*engine*/) {}
    // The primary local link: hands the link secret to the other installation.
    virtual void handSecretToSecondary(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/, bool /*flag*/) {}
    // The template object's init: makes the factors it asked for.
    virtual void createTemplateInitFactors(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}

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
    // --- the objects' steps in the engine's exchanges, by object type and method
    // Extended use: one requested method of an object, after the engine's
    // rights check. The methods' tables live with the objects; a (type,
    // method) that no object serves raises the unsupported-feature error, as
    // every step does here without objects.
    virtual void xu2(EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record, VornCoreRunEngine& engine);
    // The final acknowledgement, for one postponed pair.
    virtual void aok(EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record, VornCoreRunEngine& engine,
                     const KELMARresponse& response);
    // One wait answer, for the pair that the wait record names.
    virtual void xuwr(EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record, VornCoreRunEngine& engine,
                      const KELMARresponse& response);
    // After the authentication method built the extended-use reply of an SMS
    // proof: `result` is its result entry of the SMS-binding item.
    virtual void sendProofSms(VornCoreIdRecord& record, VornCoreRunEngine& engine, const VornCoreAuthVector* result);

    // --- further engine steps of the management object
    // The secondary answer steps: the first half of a factor verification with
    // init, and the secondary side of an identity link.
    virtual void prepareLfInit(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/,
                                            bool /*cleanBuffer*/) {}
    virtual void secondaryLink(VornCoreRunEngine& /*engine*/, bool /*verify*/) {}
    virtual void setCentralReplica(bool /*value*/) {}
    // The start of an extended use.
    virtual void evalSyncVornMaps(VornCoreRunEngine& /*engine*/) {}
    // The erase step: whether the request carries a server removal.
    virtual bool isVuxRemove(VornCoreRunEngine& /*engine*/) { return false; }
    // The local link that the run's management object owns; none without objects.
    virtual VornCoreLocalLink* getLocalLink() { return nullptr; }

    // --- what the local-factor code calls on the run's management object
    virtual bool isLfSyncConfirmed() const { return false; }
    virtual void setLfSyncIsConfirmed() {}
    virtual void setAutoVerifyLocalFactorInit(bool /*value*/) {}
    virtual bool isAutoVerifyLocalFactorInit() const { return false; }
    // A server removal: asks the removed server in a nested run, once per
    // event (id, time stamp, provider). VORN_RC_OK when the server made the
    // removal (now or before, or no longer knows the user), else its status.
    virtual VornReturnCode doOneVuxRemove(VornCoreRunEngine& engine, const VornCoreIdRecord& removed, std::int64_t timeStamp,
                                const OptChars& eventId, bool replica);
    // Asks the home server to drop a server from its map: VORN_RC_NTD when
    // there is no home server or the target is the home server.
    virtual VornReturnCode cleanupHomeVornMap(const OptChars& targetSpid, const std::optional<std::string>& targetUrl,
                                              VornCoreIdRecord& record, VornCoreRunEngine& engine);
    // Sends one synchronisation action to each server in a nested run
    // (`initMode` 0 or 2), passing over those that cannot be reached.
    virtual void doSynchronizeVornAction(VornCoreRunEngine& engine, const VornCoreActionRecord& action,
                                         const std::vector<VornCoreVuxIdRecord>& servers, std::int32_t initMode);
    // Applies one shared-secret refresh record and confirms it.
    virtual void doVornSecretUpdate(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                    const VornCoreActionRecord& action);
};

}  // namespace vorn
