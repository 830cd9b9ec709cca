#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/VornCoreActionParameter.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/VornCoreChars.h"
#include "core/records/VornCoreOffLineLoginData.h"
#include "core/run/VornCoreResult.h"
#include "core/records/VornCoreVuxIdRecord.h"
#include "core/factors/VornLocalFactorIndex.h"
#include "objects/link/VornCoreLocalLinkSide.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class KELMARresponse;
class VornCoreAuthVector;
class VornCoreEnginePort;
class VornCoreEnv;
class VornCoreExtObjectProfile;
class VornCoreIdRecord;
class VornCoreInput;
class VornCoreRunPort;
class VornSender;

// The management object of one run (type "KELMAR###VORN-MGMT"): local-factor
// verification and recovery, SMS proofing, read, list and local input, the
// support settings, server removal, fix codes, server maps and home server,
// identity and replica links. It keeps only the state of the current run;
// what outlives the run is in the identity's management-object record and in
// the local-factor store. Every operation runs on the run's thread; nested
// runs to other servers are synchronous.
//
// Access: the engine checks the caller's execute right before it dispatches;
// the operations work on the identity record they are handed or on the ones
// the operation names (server maps, links, removals). A lookup answer that is
// not a position is never used as an index.
class VornCoreMgmtObject {
public:
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;
    using Servers = std::vector<VornCoreVuxIdRecord>;

    VornCoreMgmtObject();
    ~VornCoreMgmtObject();
    VornCoreMgmtObject(const VornCoreMgmtObject&) = delete;
    VornCoreMgmtObject& operator=(const VornCoreMgmtObject&) = delete;

    // The 21 methods the management object serves.
    static bool isMethodSupported(VornObjectMethod method);
    static bool verifySecurityProfile(const VornCoreExtObjectProfile& /*profile*/) { return true; }

    // --- state, dispatch support and initialisation
    void initMgmtObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void asyncInitMgmtObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, VornCoreRunPort* secondaryCore);
    // Ends a wait when the server's wait status is VORN_RC_OK; a run whose
    // factor the user declined to create stays VORN_RC_NAU.
    void finishCommunication(VornCoreEnginePort& engine, const KELMARresponse& response);
    bool isLfSyncConfirmed() const { return lfSyncConfirmed_; }
    void setLfSyncIsConfirmed() { lfSyncConfirmed_ = true; }
    void resetLfSyncIsConfirmed() { lfSyncConfirmed_ = false; }
    void setAutoVerifyLocalFactorInit(bool value) { autoVerifyLocalFactorInit_ = value; }
    bool isAutoVerifyLocalFactorInit() const { return autoVerifyLocalFactorInit_; }
    VornCoreLocalLinkSide& getLocalLink() { return *localLink_; }
    const VornCoreLocalLinkSide& getLocalLink() const { return *localLink_; }
    // The local link's access to the request's factor flag.
    bool isUsePf() const { return usePf_; }
    void setUsePf(bool value) { usePf_ = value; }
    bool isUseCf() const { return useCf_; }
    // An identity link copies the source's factor request into the target run's object.
    void setUseFactors(bool personal, bool comfort) {
        usePf_ = personal;
        useCf_ = comfort;
    }
    VornReturnCode getSecondaryLfStatus() const { return secondaryLfStatus_; }
    bool isLfTimeLockActive() const { return lfTimeLockActive_; }
    bool isCentralReplica() const { return centralReplica_; }
    const std::shared_ptr<VornCoreIdRecord>& getLinkedIdRecord() const { return linkedIdRecord_; }

    // --- local-factor verification
    // Takes the server's request to verify a factor; the verification itself waits for the acknowledgement.
    void takeVerifyLfRequest(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, VornObjectMethod method);
    // Verifies the requested factor once the server acknowledged, and reports its status.
    void verifyLfOnAck(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // `linked` and `response` may be absent.
    void finishVerifyLocalFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, VornCoreIdRecord* linked,
                                 const KELMARresponse* response, VornObjectParameter action);
    // Makes sure of the management object and sets up the factors the request asks for.
    void prepareLfInit(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool cleanBuffer);
    // After the acknowledgement: verifies a replica factor, or makes the factors the init asked for.
    void verifyOrCreateLfOnAck(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void finishInitLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const KELMARresponse& response);

    // --- synchronisation and update
    void doSynchronize(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index);
    void doUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const ActionRecords& records,
                  VornCoreLocalLink* localLink);
    void doVornSecretUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const VornCoreActionRecord& record);
    void doSynchronizeVornAction(VornCoreEnginePort& engine, const VornCoreActionRecord& action,
                                 const Servers& servers, std::int32_t initMode);

    // --- read, list, local input and support settings
    void read(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void list(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void enableLocalInput(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // Removes the local right of the request's local index and method and
    // unregisters the local index.
    void disableLocalInput(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void setLfSupport(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void setOffLineSupport(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // None without an identity record or without its management object.
    std::shared_ptr<VornCoreOffLineLoginData> legacyOtpLoginGuiOutput(VornCoreIdRecord* idRecord,
                                                                      VornCoreEnginePort& engine,
                                                                      const VornCoreResult& result);

    // --- factor recovery and SMS proofing
    // Revokes the personal factor for the server and sets the factors up anew.
    void startLfRecovery(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool cleanBuffer);
    // Applies a factor revocation received from another server, before the objects are updated.
    void applyReceivedRevocation(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool primary);
    // Takes the SMS receiver's number and adds the SMS-binding item to the reply.
    void addSmsBindingVector(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // Sends the proof as an SMS and waits for the server to report it received.
    void sendProofSms(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const VornCoreAuthVector* result);
    void finishSmsProofing(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);

    // --- server removal and fix code
    // VORN_RC_OK when the server made the removal, else its status.
    VornReturnCode doOneVuxRemove(VornCoreEnginePort& engine, const VornCoreIdRecord& removed, std::int64_t timeStamp,
                                  const OptChars& eventId, bool replica);
    bool isVuxRemove(VornCoreEnginePort& engine) const;
    // None when the first exchange did not end with VORN_RC_OK.
    std::optional<VornCoreResult> fixCodeQr(const VornCoreInput& input, std::int32_t index, const VornCoreEnv& env,
                                            const std::shared_ptr<VornSender>& sender);
    std::optional<VornCoreResult> fixCode(const std::optional<std::string>& url, std::int32_t index,
                                          const VornCoreEnv& env, const std::shared_ptr<VornSender>& sender,
                                          const VornCoreInput& input);

    // --- server maps and home server
    void writeVuxMap(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void syncVornMaps(VornCoreEnginePort& engine);
    VornCoreActionRecord readVornMap(VornCoreEnginePort& engine, const OptChars& targetSpid) const;
    VornReturnCode cleanupHomeVornMap(const OptChars& targetSpid, const std::optional<std::string>& targetUrl,
                                      VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // None without a home server, or when the home server's last status is not VORN_RC_OK.
    std::optional<std::vector<std::shared_ptr<VornCoreActionParameter>>> readReplicaRemoteVuxList(
        const OptChars& spid, VornCoreEnginePort& engine,
        const std::vector<std::shared_ptr<VornCoreActionParameter>>& remoteVuxParameters);
    void setHomeVux(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void setReplicaHomeVux(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void evalSyncVornMaps(VornCoreEnginePort& engine);
    void setCentralReplica(bool value) { centralReplica_ = value; }

    // --- identity links
    void identityLink(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // The candidate target servers; none after a secondary-communication failure (status VORN_RC_SCE set).
    std::optional<Servers> getRemoteVuxList(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void secondaryLink(VornCoreEnginePort& engine, bool verify);
    void verifyIdentityLinkLocalFactor(VornCoreEnginePort& engine, bool skip);
    void identityLinkEnd(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const KELMARresponse& response);
    bool replicaIdentityLink(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool clean);
    std::shared_ptr<VornCoreActionRecord> getHomeVornMap(const OptChars& spid, const std::optional<std::string>& vuxUrl,
                                                         VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);

private:
    // The end of identityLink once the secondary run succeeded and a factor was asked for.
    void identityLinkFactors(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, VornCoreRunPort& secondary);
    // The time-lock check of one requested factor in identityLink.
    void checkLinkTimeLock(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, VornObjectParameter kind,
                           VornLocalFactorIndex& found);
    // Postpones the pair and, when `wait`, asks the server to let the client wait.
    void postpone(VornCoreEnginePort& engine, VornObjectMethod method, bool wait);
    void updateLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index);
    // The factors of an init: verified at once for an empty request, else the
    // init is postponed and verified now (`verifyNow`) or after a wait.
    void initFactors(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool verifyNow);
    // The removed server's identity marked removed and off the user's list, unless its erase took it.
    static void forgetRemovedIdentity(VornCoreEnginePort& engine, const VornCoreIdRecord& removed);
    // A nested run made by the run, kept for the rest of the run when registered with the engine.
    VornCoreRunPort& keep(std::unique_ptr<VornCoreRunPort> core);

    bool usePf_ = false;
    bool useCf_ = false;
    bool lfSyncConfirmed_ = false;
    bool lfTimeLockActive_ = false;
    bool autoVerifyLocalFactorInit_ = false;
    bool centralReplica_ = false;
    bool ilinkInitLF_ = false;
    VornReturnCode secondaryLfStatus_ = VornReturnCode::VORN_RC_UNKNOWN;
    bool remoteVuxListReceived_ = false;
    std::unique_ptr<VornCoreLocalLinkSide> localLink_;
    std::shared_ptr<VornCoreIdRecord> linkedIdRecord_;
    bool linkFactorRequested_ = false;
    bool linkMessageConfirmed_ = false;
    VornReturnCode pfInitStatus_ = VornReturnCode::VORN_RC_UNKNOWN;
    // The user declined to create a factor of the run: it ends not done.
    bool factorDeclined_ = false;
    std::optional<std::string> smsReceiverPhoneNumber_;
    // Inside the personal-factor step of takeVerifyLfRequest, which may come back to it.
    bool inPersonalFactorStep_ = false;
    // Nested runs whose cores the engine may still reach (secondary core of a link or home map).
    std::vector<std::unique_ptr<VornCoreRunPort>> keptCores_;
};

}  // namespace vorn
