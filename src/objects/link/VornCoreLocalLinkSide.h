#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/ports/VornCoreLocalLink.h"
#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreVuxIdRecord.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/objects/VornObjectInternalStatus.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class KELMARresponse;
class VornCoreActionRecord;
class VornCoreEnginePort;
class VornCoreEnv;
class VornCoreMgmtObject;
class VornCoreIdRecord;
class VornCoreInput;
class VornCoreRunPort;
class VornCoreWaitControlRecord;
class VornSender;

// One installation's side of a local link between two installations of the
// user, through a meeting room on an identity server. Created and owned by the
// run's management object, so it lives for one run. The steps run on the
// run's thread; the link starts no thread and takes no lock, and it waits
// only through the installed sleeper.
//
// The link secret, its two digests and the secrets received over the link are
// held in wiped buffers; they are never logged or stored.
class VornCoreLocalLinkSide : public VornCoreLocalLink {
public:
    using State = VornObjectInternalStatus;

    // A round of the secondary side against a server (the replica home after a
    // redirection): (url, createCore, vornCommunication, engine). Sets the link
    // status; answers whether another round is asked for.
    using SecondaryRound = std::function<bool(VornCoreLocalLinkSide& link, const std::string& url,
                                              bool createCore, bool vornCommunication, VornCoreEnginePort& engine)>;

    explicit VornCoreLocalLinkSide(VornCoreMgmtObject& owner);
    ~VornCoreLocalLinkSide() override;
    VornCoreLocalLinkSide(const VornCoreLocalLinkSide&) = delete;
    VornCoreLocalLinkSide& operator=(const VornCoreLocalLinkSide&) = delete;

    // --- what the core and the local-factor code read
    VornObjectParameter getAction() const override { return action_; }
    bool isSecondaryVorn() const override { return secondaryVorn_; }
    bool isTargetVornRf() const override { return targetVornRf_; }
    OptBytes getLinkSecondarySecret(std::string_view macAlgorithm, std::string_view coding) const override;

    // --- the management object's dispatch
    // The first steps in extended use (the meeting room by story, the primary link).
    void firstStep(VornObjectMethod method, VornCoreIdRecord& record, VornCoreEnginePort& engine);
    // The second steps at the final acknowledgement.
    void secondStep(VornObjectMethod method, VornCoreIdRecord& record, VornCoreEnginePort& engine);
    // Every wait answer of the link's methods.
    void waitStep(VornObjectMethod method, VornCoreIdRecord& record, VornCoreEnginePort& engine,
                  const KELMARresponse& response);
    // The secondary side from a scanned local request.
    bool secondaryLocalLinkQr(const VornCoreInput& input, std::int32_t index, const VornCoreEnv& env,
                              const std::shared_ptr<VornSender>& sender);
    OptChars getLocalLinkSecondaryVornReturnName() const;
    // After the final acknowledgement of a meeting-room method's first exchange.
    void displayMeetingRoomUserMessage(VornCoreEnginePort& engine);
    // Closes a replica link on this installation: after a good link the replica
    // server and the confirmed replica factor, after a failed one the shared
    // secret the link brought undone.
    void replicaEnd(const OptChars& spId, VornCoreEnginePort& engine);

    // --- the meeting room by story
    // Asks the user for a new story and sends the meeting room made from it: this side creates the room.
    void createStoryRoom(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // Takes the server's acknowledgement of the created room; the link then waits for the other side.
    void takeCreateRoomAnswer(VornCoreEnginePort& engine);
    // Asks the user for the story made on the other side and sends the meeting room made from it.
    void enterStoryRoom(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // Takes the server's verdict on the entered room and the direction it names.
    void takeEnterRoomAnswer(VornCoreEnginePort& engine);

    // --- replica direction and home-server checks
    bool isReplicaImpossible(const OptChars& spid, VornCoreEnginePort& engine);
    bool isBlockingLocalReplica(const OptChars& spid, VornCoreEnginePort& engine);
    void updateOtherLocalReplica(const OptChars& spid, VornCoreEnginePort& engine);
    void addReplicaVuxList(VornCoreEnginePort& engine, VornCoreIdRecord& idRecord);
    void automaticDirection(VornCoreEnginePort& engine);
    // What the room's answer says of the other side's end, kept as the
    // reason this side's failure tells: the second's status as the first
    // gets it, or the first one's break as the second gets it.
    void hearOtherSide(VornCoreEnginePort& engine);
    // The user recalled the link: the room is told, and the link's end
    // follows with the next round. False when nobody recalled it.
    bool endIfRecalled(VornCoreEnginePort& engine);
    void changeMyHomeVux(VornCoreEnginePort& engine);

    // --- the primary side
    // Takes the server's link settings, makes a new link secret and sends its meeting-room id.
    void openPrimaryLink(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool movedLink);
    // A room already taken gets a new secret; else the secret goes to the other side as a code or locally.
    void handSecretToSecondary(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool movedLink);
    void primaryLocalLinkWait(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool movedLink);
    // Waits for the other side to enter the room and prove the secret, then answers with valuePK.
    void awaitSecondaryStart(VornCoreEnginePort& engine, bool movedLink);
    void primaryLocalLinkSharedSecret(VornCoreEnginePort& engine);
    // Takes the direction the server names for the confirmed room, with its personal-factor requests.
    void settleLinkDirection(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void primaryLocalLinkEnd(VornCoreEnginePort& engine);
    // The room is confirmed: the user confirms the link here and the local factor is verified.
    void takeRoomConfirmation(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // Takes the other side's answer to the verification.
    void takePeerVerificationAnswer(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // Finishes the verification once the server holds the vector, then sends the replica-factor records.
    void completeLfVerification(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // Waits for the other side's result of the object synchronisation.
    void awaitObjectSyncResult(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // Takes the other side's verification outcome; a replica link replaces the objects by those received.
    void takePeerVerificationAndObjects(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // Waits until the other side acknowledges the replica factor.
    void awaitReplicaFactorAck(VornCoreEnginePort& engine);
    // Asks the user to confirm the link, then verifies the replica factor's first half or the personal factor.
    void confirmLinkAndVerifyLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool direct);
    // Takes the server's verdicts on the replica factor and reports the outcome.
    void finishReplicaLfVerification(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool direct);
    std::vector<std::string> getReplicaLfList(VornCoreEnginePort& engine) const;
    // The management object's record made sure of, with the answer's factor settings.
    void replicaInitMgmtObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // The off-line settings back from the saved management-object profile.
    void refreshOffLineSupport(VornCoreIdRecord& idRecord);
    // The secondary side's verification across the link and its withdrawal of received factors.
    // A replica first applies the objects received; then the factor is verified or made and reported.
    VornReturnCode takeObjectsAndVerifyLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool direct,
                                            const std::optional<std::string>& vuxUrl,
                                            const std::vector<std::string>& lfIds);
    // Takes the verdicts on the received replica factor; a refused one is withdrawn.
    VornReturnCode finishReceivedReplicaLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool direct,
                                            const std::optional<std::string>& vuxUrl,
                                            const std::vector<std::string>& lfIds);
    std::vector<std::string> getSecReplicaLfList(VornCoreRunPort& secondaryCore) const;
    void recallReplica(VornCoreEnginePort& engine, const std::vector<std::string>& lfIds);
    void recallSecReplica(VornCoreRunPort& secondaryCore, const std::vector<std::string>& lfIds);
    // The local-factor data and links for a backward synchronisation of the replica.
    void doBackwardLfSynchronization(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);

    // --- the secondary side
    // Joins the room of the link secret at `vuxUrl` through a secondary run of
    // its own (new when `createCore`), proves the secret and takes part until
    // the server ends the link. False only for a redirection to a replica home.
    bool secondaryLocalLink(const std::string& vuxUrl, std::int32_t index, const VornCoreEnv& env,
                            const std::shared_ptr<VornSender>& sender, bool createCore, bool vornCommunication,
                            VornCoreEnginePort* callerEngine);
    // The link carried on at the replica home server the server redirected it to.
    bool changedSecondaryLocalLink(const std::string& vuxUrl, std::int32_t index, const VornCoreEnv& env,
                                   const std::shared_ptr<VornSender>& sender);
    bool secondaryLocalLinkSharedSecret(VornCoreRunPort& secondaryCore);
    // Polls until the room is confirmed, checking the shared secret each time, then verifies the factor here.
    bool secondaryConfirmRoom(VornCoreRunPort& secondaryCore, const std::string& vuxUrl, const VornCoreEnv& env);
    // Runs `ask` (this side's question or keyboard) while the screens look at
    // the room every waiting delay: true when the other side ended the link
    // meanwhile; its answer is then the round's input, and what this side
    // gathered since is dropped, never sent.
    bool askWatchingTheRoom(VornCoreRunPort& secondaryCore, const std::string& vuxUrl, const std::function<void()>& ask);
    // One look at the room while this side asks its user: true when the
    // other side ended the link (its answer kept as the input); otherwise
    // what this side gathered for its next round is as it was.
    bool lookAtTheRoom(VornCoreRunPort& secondaryCore, const std::string& vuxUrl);
    // A round that waits for the result of the object synchronisation.
    bool secondaryAwaitSyncResult(VornCoreRunPort& secondaryCore);
    bool secondaryLocalLinkEnd(VornCoreRunPort& secondaryCore);
    // A round of the primary-side role: follows the other side, verifies the factor, sends its records.
    bool secondaryAsPrimarySyncRound(VornCoreRunPort& secondaryCore, VornReturnCode status, const std::string& vuxUrl,
                                 const VornCoreEnv& env);
    // A round of the primary-side role until the replica factor is acknowledged.
    bool secondaryAsPrimaryAckRound(VornCoreRunPort& secondaryCore, VornReturnCode status);
    // The secondary run the link keeps after the call, or none.
    VornCoreRunPort* getSecondaryCore() const { return secondaryCore_.get(); }

    // --- state and fields, for the steps' callers and their tests
    State getState() const { return state_; }
    void setState(State state) { state_ = state; }
    void setAction(VornObjectParameter action) { action_ = action; }
    std::int32_t getConnection() const { return connection_; }
    std::int32_t getLocalKeySize() const { return localKeySize_; }
    std::int32_t getMaxWaitRounds() const { return maxWaitRounds_; }
    VornReturnCode getLinkStatus() const { return linkStatus_; }
    void setLinkStatus(VornReturnCode status) { linkStatus_ = status; }
    VornReturnCode getSyncStatus() const { return syncStatus_; }
    const std::optional<std::string>& getReplicaHomeVuxUrl() const { return replicaHomeVuxUrl_; }
    void setReplicaHomeVuxUrl(std::optional<std::string> url) { replicaHomeVuxUrl_ = std::move(url); }
    const OptChars& getOldHomeVuxSpid() const { return oldHomeVuxSpid_; }
    const std::optional<std::vector<VornCoreVuxIdRecord>>& getReplicaVuxRecords() const { return replicaVuxRecords_; }
    bool isNoSharedSecretSent() const { return noSharedSecretSent_; }
    bool isOtherReplicaUpdated() const { return otherReplicaUpdated_; }
    const OptBytes& getConfirmationIcon() const { return confirmationIcon_; }
    void setConfirmationIcon(OptBytes icon) { confirmationIcon_ = std::move(icon); }
    const std::optional<std::string>& getHashAlgorithm() const { return hashAlgorithm_; }
    bool isPrepareConfirmationShown() const { return prepareConfirmationShown_; }
    bool isUsePrimaryPersonalFactor() const { return usePrimaryPersonalFactor_; }
    bool isUseSecondaryPersonalFactor() const { return useSecondaryPersonalFactor_; }
    bool isInitPrimaryPersonalFactor() const { return initPrimaryPersonalFactor_; }
    bool isInitSecondaryPersonalFactor() const { return initSecondaryPersonalFactor_; }
    bool hasLinkSecret() const { return linkSecret_.has_value(); }
    // A copy of a link value for a test or a derivation; the caller wipes it.
    OptBytes copyLinkSecret() const { return copy(linkSecret_); }
    OptBytes copyValuePK() const { return copy(valuePK_); }
    OptBytes copyValueK() const { return copy(valueK_); }
    // Takes the secret of the link that a moved link continues (the bytes are wiped).
    void setLinkSecret(OptBytes secret);
    // The polling pauses saw a second interruption: passed on to the run's owner.
    bool isInterrupted() const { return interrupted_; }
    bool isRfAckDone() const { return rfAckDone_; }
    bool isRfSyncDone() const { return rfSyncDone_; }
    bool isReplicaResultReceived() const { return replicaResultReceived_; }
    bool isBackwardLfSync() const { return backwardLfSync_; }
    const std::optional<std::vector<std::string>>& getReplicaLfIds() const { return replicaLfIds_; }
    // The secondary round of the replica-home polling; by default the
    // secondary side of the link.
    void setSecondaryRound(SecondaryRound round) { secondaryRound_ = std::move(round); }

    VornCoreMgmtObject& getOwner() { return owner_; }

private:
    static OptBytes copy(const std::optional<SecureBytes>& value);
    // The unsupported-feature error unless the link is in `required`; nothing changes before it.
    void require(State required) const;
    // The common settings and the derivation of both meeting-room methods.
    void takeRoomSettings(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t position);
    void deriveRoom(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool entering);
    // The story the user makes for a new room or tells again to enter one, on
    // the story keyboard the input names, then the room it derives.
    void storyRoom(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const VornCoreActionRecord& input,
                   std::shared_ptr<VornCoreWaitControlRecord> wait, bool entering);
    // A new random link secret of `localKeySize_` bytes, its digests and the room id.
    Bytes newSecretAndRoom(VornCoreEnginePort& engine);
    void deriveDigests(VornCoreEnginePort& engine);
    // Finishing with a code: waiting cleared, status, OIS_FINISHED.
    void finish(VornCoreEnginePort& engine, VornReturnCode code);
    // Ending with a code: status and report, waiting set, OIS_DO_FINISH.
    void end(VornCoreEnginePort& engine, VornReturnCode code);
    void setWaiting(VornCoreEnginePort& engine, bool waiting);
    // A link step's own pause of the wait record's delay.
    void pauseForWaitDelay(VornCoreEnginePort& engine);
    // The pause before a poll of the replica home server; a second interruption marks the link.
    void homePollPause(VornCoreEnginePort& engine);
    void pollReplicaHome(VornCoreEnginePort& engine);
    // What the redirected link reports to the first server once the polling is over.
    VornReturnCode homeOutcome() const;
    bool secondaryRound(const std::string& url, bool createCore, bool vornCommunication, VornCoreEnginePort& engine);
    // The secondary side after its first exchange: the proof, the role, the cycles, the end.
    bool secondaryAfterOpening(VornCoreRunPort& core, const std::string& url, std::int32_t index,
                               const VornCoreEnv& env);
    bool secondaryCycles(VornCoreRunPort& core, const std::string& url, std::int32_t index, const VornCoreEnv& env,
                         VornReturnCode status, bool serverMap);
    bool secondaryClose(VornCoreRunPort& core, const std::string& url, VornReturnCode code, VornReturnCode signal);
    bool secondaryEnd(VornCoreRunPort& core, const std::string& url, std::int32_t index, VornReturnCode status);
    void withdrawIdentity(VornCoreRunPort& core, std::int32_t index);
    // A pause of the link's own loops, `millis` of the wait delay's unit or
    // milliseconds, through the interruptible sleeper; then the link's budget:
    // past its deadline or round cap, or recalled by the user, the link stops.
    void linkPause(VornCoreEnginePort& engine, bool millis);
    // The pause between the link's rounds in milliseconds (0: none).
    std::int64_t linkPauseMillis(VornCoreEnginePort& engine, bool millis);
    void checkBudget(VornCoreEnginePort& engine);
    // Sleeps woken by the run's interrupt and by the user's recall; true when woken.
    bool sleepWoken(VornCoreEnginePort& engine, std::int64_t millis);
    // The replica-home redirection of a later step.
    void redirect(VornCoreEnginePort& engine);
    // The server keeps the user's personal code and this installation holds
    // none: the code of a verification is entered on the other device.
    bool otherEntersCode(VornCoreEnginePort& engine);
    // The working display's word that the link waits for the code entered
    // there, told once per change.
    void showOtherCodeWait(VornCoreEnginePort& engine, bool waiting);
    // The working screen (when `working`), the preparation display once, "MRR".
    void showPreparation(VornCoreEnginePort& engine, bool working);
    // The replica factor's acknowledgement and synchronisation, once found, stay found.
    void refreshRfProgress(VornCoreEnginePort& engine, bool ack, bool sync);
    // The replica factor's records added to the output; whether there were any.
    bool sendReplicaFactorRecords(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void applyFactorRecords(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, VornObjectMethod method);
    void closeWithOk(VornCoreEnginePort& engine);
    void askForReplicaFactor(VornCoreEnginePort& engine);
    void showEnd(VornCoreEnginePort& engine);
    void markLfSyncConfirmed(VornCoreEnginePort& engine, bool direct);
    void replicaUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void breakReplica(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, VornReturnCode code,
                      std::optional<VornReturnCode> lfStatus);

    VornCoreMgmtObject& owner_;
    VornObjectParameter action_{VornObjectParameter::VOMP_UNKNOWN};
    OptBytes confirmationIcon_;
    State state_{State::OIS_UNKNOWN};
    std::optional<SecureBytes> linkSecret_;
    std::optional<std::string> hashAlgorithm_;
    std::optional<SecureBytes> valuePK_;
    std::optional<SecureBytes> valueK_;
    bool otherReplicaUpdated_ = false;
    std::int32_t connection_ = -1;
    std::int32_t localKeySize_ = 0;
    VornReturnCode syncStatus_{VornReturnCode::VORN_RC_UNKNOWN};
    bool usePrimaryPersonalFactor_ = false;
    bool useSecondaryPersonalFactor_ = false;
    bool initPrimaryPersonalFactor_ = false;
    bool initSecondaryPersonalFactor_ = false;
    std::optional<std::vector<std::string>> replicaLfIds_;
    bool backwardLfSync_ = false;
    std::optional<std::string> nameAlgorithm_;
    std::optional<std::string> signatureCodingName_;
    std::optional<std::string> replicaHomeVuxUrl_;
    VornReturnCode linkStatus_{VornReturnCode::VORN_RC_UNKNOWN};
    OptChars oldHomeVuxSpid_;
    bool prepareConfirmationShown_ = false;
    // The identity the server made for the secondary side is withdrawn once.
    bool identityWithdrawn_ = false;
    // The store's browser controls before the secondary side's first
    // exchange: those the server gave the identity it made go with it.
    std::vector<std::shared_ptr<BrowserControlSet>> controlsBefore_;
    std::unique_ptr<VornCoreRunPort> secondaryCore_;
    std::int32_t maxWaitRounds_;
    bool noSharedSecretSent_ = false;
    std::optional<std::vector<VornCoreVuxIdRecord>> replicaVuxRecords_;
    bool secondaryVorn_ = false;
    bool rfAckDone_ = false;
    bool rfSyncDone_ = false;
    bool targetVornRf_ = false;
    bool replicaResultReceived_ = false;
    bool interrupted_ = false;
    bool otherCodeShown_ = false;
    // A look at the room while this side asked its user found the link ended.
    bool otherEnded_ = false;
    // The object synchronisation's own status went to the server as the
    // verification's outcome (the other side was told so): kept for the round that reads it.
    std::optional<VornReturnCode> syncOutcome_;
    SecondaryRound secondaryRound_;
    // The budget of the link's own loops: their start and rounds so far.
    std::int64_t loopStart_ = 0;
    std::int32_t loopRounds_ = 0;
};

}  // namespace vorn
