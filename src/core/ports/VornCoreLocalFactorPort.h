#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/run/VornCoreRemovalReport.h"
#include "core/factors/VornLocalFactorIndex.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/base/Installed.h"
#include "vocabulary/errors/UnsupportedFeature.h"
#include "vocabulary/client/ReplicaType.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreEnginePort;
class VornCoreEnv;
class VornCoreExtObjectRecord;
class VornCoreIdRecord;
class VornCoreLocalLink;
class VornCoreLocalSecurityProfile;
class VornCoreMemory;
class VornCoreRunEngine;
class VornCoreRunPort;
class VornLocalFactorExchange;

// The local-factor manager of one run as the identity core, the run driver
// and the public entry reach it. The local-factor layer installs its factory
// in `ref`. Without one, runs get a manager that knows no factor, home server
// or replica: updates do nothing, queries answer no, and factor operations
// raise the unsupported-feature error (which the public entry reports as
// VORN_RC_KO). A function a manager does not override raises that error too,
// so a forgotten one fails loudly instead of being skipped.
class VornCoreLocalFactorPort {
public:
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    virtual ~VornCoreLocalFactorPort() = default;
    virtual void removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool temporary) = 0;
    virtual VornCoreMemory& getCoreMemory() = 0;
    virtual const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const = 0;

    // --- what the run driver calls
    // The final update for the identity record a run processed, at its normal end.
    virtual void finalLfUpdate(const std::shared_ptr<VornCoreIdRecord>& /*record*/) { unsupported(); }
    // Applies the local-factor synchronisation records among the received actions.
    virtual void updateLf(const std::shared_ptr<VornCoreIdRecord>& /*record*/, VornCoreRunEngine& /*engine*/,
                          const std::shared_ptr<VornCoreExtObjectRecord>& /*objectRecord*/,
                          const ActionRecords& /*actionInputRecords*/) {
        unsupported();
    }
    virtual std::optional<std::string> getMyHomeVuxGuiUrl() { unsupported(); }
    virtual OptChars getReplicaVuxSpid() { unsupported(); }
    virtual bool isPfMultiuse() { unsupported(); }
    // A pending local-factor confirmation to hand to a secondary server, or none.
    virtual std::shared_ptr<VornCoreActionRecord> getLfConfirmation() { unsupported(); }
    virtual bool isReplicaFactor(const std::shared_ptr<VornCoreIdRecord>& /*record*/) { unsupported(); }
    virtual bool isMyHomeVux(const std::optional<std::string>& /*url*/) { unsupported(); }

    // --- what the protocol engine calls
    virtual bool isHomeVux() { unsupported(); }
    virtual void setNewMyHomeVuxGuiUrl(const std::optional<std::string>& /*url*/) { unsupported(); }
    // Clears the home server and revokes every replica factor.
    virtual void resetMyHomeVux() { unsupported(); }
    virtual void resetVornSharedSecret() { unsupported(); }
    // A shared secret of its own is set.
    virtual bool isVornEncryption() { unsupported(); }
    virtual ReplicaType getReplicaType() { unsupported(); }
    // The user's personal factor already holds this provider.
    virtual bool isPersonalFactor(const OptChars& /*spId*/) { unsupported(); }
    // The user's personal factor holds this provider alone: removing the
    // provider from the factors removes the personal factor with it.
    virtual bool isPersonalFactorOnlyAt(const OptChars& /*spId*/) { unsupported(); }
    // The replica factor's provider record for a provider: its reference id,
    // the id of a revoked factor (each INT_MIN when absent) and the reference
    // value. None when there is no replica factor or no record for the provider.
    struct ReplicaReference {
        std::int32_t referenceId;
        std::int32_t revokedId;
        OptBytes value;
    };
    virtual std::optional<ReplicaReference> getReplicaReference(const OptChars& /*spId*/) { unsupported(); }
    // Appends a vector of that type, value and secondary index to the engine's input vectors.
    virtual void prepareLfVerification(VornCoreRunEngine& /*engine*/, AuthVectorType /*type*/,
                                       const OptBytes& /*value*/, std::int32_t /*index*/) {
        unsupported();
    }
    // Prepares the next replica-factor reference for the record's provider.
    virtual void doRfReferenceChange(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) { unsupported(); }
    virtual void confirmRfChangeSuccess(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) { unsupported(); }
    virtual void createReplicaFactor(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/, bool /*reinit*/) {
        unsupported();
    }
    // Removes the provider from every local-factor record.
    virtual void removeServiceProvider(VornCoreIdRecord& /*record*/) { unsupported(); }
    // The clean-up of an erased identity: the archive of earlier shared
    // secrets, the provider's replica factor, a dummy secret in place of none,
    // the local replica and its server, and the store written at once.
    virtual void clearCurrentVornSharedSecretArchive() { unsupported(); }
    virtual void removeRF(const OptChars& /*spId*/) { unsupported(); }
    virtual void setCurrentDummyVornSharedSecret() { unsupported(); }
    virtual void resetLocalReplica() { unsupported(); }
    virtual void clearReplicaVuxSpid() { unsupported(); }
    virtual std::int32_t syncStore() { unsupported(); }
    // The local-factor data of a synchronisation record, before the objects write theirs.
    virtual void prepareSyncLfData(VornCoreRunEngine& /*engine*/, VornCoreLocalLink* /*localLink*/) { unsupported(); }

    // --- what the extension objects call: the manager and its workers (the
    // factor control and utilities, the replica, update and synchronisation
    // workers), reached through the manager. Factor indexes are buffer
    // indexes, VornLocalFactorIndex::NONE when there is no such factor.
    // The manager's factors and buffer.
    virtual bool hasPersonalFactor() { unsupported(); }
    virtual std::int32_t getPersonalFactorIndex() { unsupported(); }
    virtual std::int32_t getComfortFactorIndex() { unsupported(); }
    // The factor of VOMP_USE_PERSONAL_FACTOR or VOMP_USE_COMFORT_FACTOR, or of
    // the item, at the provider.
    virtual VornLocalFactorIndex getLocalFactorIndexByMethod(VornObjectParameter /*method*/, const OptChars& /*spId*/) {
        unsupported();
    }
    virtual VornLocalFactorIndex getLocalFactorIndexByAuthVector(AuthVectorType /*item*/, const OptChars& /*spId*/) {
        unsupported();
    }
    virtual std::int32_t getLocalFactorBufferTime(std::int32_t /*index*/) { unsupported(); }
    virtual std::int32_t getReferenceId(std::int32_t /*index*/, const OptChars& /*spId*/, bool /*flag*/) {
        unsupported();
    }
    // A marked buffer entry serves more than one verification in the run.
    virtual void cleanLocalFactorBufferMultiuse() { unsupported(); }
    virtual void setLocalFactorBufferMultiuse(std::int32_t /*index*/) { unsupported(); }
    virtual void resetLocalFactorBufferMultiuse(std::int32_t /*index*/) { unsupported(); }
    // Under its time lock for the identity, or for the linked identity when one is named.
    virtual bool isLfLockedDual(const OptChars& /*spId*/, const OptChars& /*linkedSpId*/, std::int32_t /*index*/) {
        unsupported();
    }
    // Tells the user that the factor is locked; `linkedSpId` none for the one-provider form.
    virtual void displayLfIsLocked(const OptChars& /*spId*/, const OptChars& /*linkedSpId*/, std::int32_t /*index*/) {
        unsupported();
    }
    // Takes over the time-lock state and the factor really used of another run's manager.
    virtual void mergeTimeLock(VornCoreLocalFactorPort& /*other*/) { unsupported(); }
    virtual void setLfRevocation(bool /*flag*/) { unsupported(); }
    virtual bool isLfRevocation() { unsupported(); }
    virtual void setLfRevocationTimeStamp() { unsupported(); }
    virtual void setPrimaryLfRevocation(bool /*flag*/) { unsupported(); }
    virtual bool isPrimaryLfRevocation() { unsupported(); }
    // The user's factor records as the objects read them: how many there are,
    // the new-reference time stamps of all their provider entries, and whether
    // the record of a factor has an entry for the provider and item.
    virtual std::int32_t getCurrentLfRecordCount() { unsupported(); }
    virtual std::vector<std::int64_t> getNewReferenceTimeStamps() { unsupported(); }
    virtual bool hasSpRecord(const VornLocalFactorIndex& /*factor*/, const OptChars& /*spId*/,
                             AuthVectorType /*item*/) {
        unsupported();
    }
    virtual std::shared_ptr<VornCoreIdRecord> findRecord(const OptChars& /*spId*/) { unsupported(); }
    // The alternative factor of the user's factor record at `index`; negative for none.
    virtual std::int32_t getAlternativeLf(std::int32_t /*index*/) { unsupported(); }
    // The provider entry of the factor record at `index` for the provider (the
    // last one): its position and its reference value; none without one.
    struct ProviderReference {
        std::int32_t position;
        OptBytes value;
    };
    virtual std::optional<ProviderReference> getProviderReference(std::int32_t /*index*/, const OptChars& /*spId*/) {
        unsupported();
    }
    // The id of the factor record at `index`, which labels its reference values.
    virtual std::optional<std::string> getLfId(std::int32_t /*index*/) { unsupported(); }

    // The user's servers.
    virtual OptChars getMyHomeVuxSpid() { unsupported(); }
    virtual std::optional<std::string> getMyHomeVuxR3Url() { unsupported(); }
    virtual bool isHomeVuxReplica() { unsupported(); }
    virtual void setMyHomeVux(const OptChars& /*spId*/, const std::optional<std::string>& /*url*/) { unsupported(); }
    // Settles the home server from the home-server settings of the slot's identities.
    virtual void settleMyHomeVux(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/) { unsupported(); }
    // Takes the replica installation's home server from the run's current input record.
    virtual void setReplicaHomeVux(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/) { unsupported(); }
    virtual void setReplicaVuxSpid(const OptChars& /*spId*/, ReplicaType /*type*/) { unsupported(); }

    // --- what the local link needs
    // A replica server other than `spId` is recorded.
    virtual bool isOtherReplicaVuxSpid(const OptChars& /*spId*/) { unsupported(); }
    // Keeps the meeting-room id of the current link for the replica-factor steps.
    virtual void setMeetingRoomId(const OptBytes& /*id*/) { unsupported(); }
    // Stages the current home server, or the one `record`'s security profile names.
    virtual void initHomeVuxParams() { unsupported(); }
    virtual void initHomeVuxParams(const VornCoreIdRecord& /*record*/) { unsupported(); }
    // Takes the replica-home parameters of the engine's current answer.
    virtual void setReplicaHomeVuxParams(VornCoreEnginePort& /*engine*/) { unsupported(); }
    // Makes the named server the home server; refuses with the unsupported-feature
    // error, the stored home unchanged, unless it is one of the user's identities.
    virtual void changeMyHomeVux(const VornCoreIdRecord* /*record*/, const OptChars& /*spId*/,
                                 const std::optional<std::string>& /*r3Url*/,
                                 const std::optional<std::string>& /*guiUrl*/) {
        unsupported();
    }
    virtual void setForcedReplicaLf(bool /*forced*/) { unsupported(); }
    virtual void setReplicaSharedSecretSync(bool /*sync*/) { unsupported(); }
    // A new shared secret of the local profile's internal-key length, with id 0.
    virtual void initVornEncryption() { unsupported(); }
    // Puts this installation's shared secret, encrypted under a key derived from
    // the link secret, with its id, or the note "VornSecret##No", into `record`.
    virtual void doBackwardVornSharedSecretSync(VornCoreActionRecord& /*record*/, VornCoreLocalLink& /*link*/,
                                                const OptChars& /*spId*/) {
        unsupported();
    }
    // The peer's shared secret sent over the link, decrypted; a copy the caller wipes.
    virtual OptBytes doVornPrimaryDecryption(const OptBytes& /*encrypted*/, VornCoreLocalLink& /*link*/) {
        unsupported();
    }
    // Marks the user's temporary personal-factor record confirmed (not for a replica factor).
    virtual void confirmLfVerificationSuccess() { unsupported(); }
    // The two steps of verifying the replica factor across a link.
    virtual VornReturnCode beginReplicaLfVerification(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/,
                                                      bool /*flag*/, VornObjectParameter /*direction*/) {
        unsupported();
    }
    virtual VornReturnCode readReplicaLfVerdicts(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/,
                                                 VornObjectParameter /*direction*/) {
        unsupported();
    }
    // The replica factor's acknowledgement and its complete synchronisation in the engine's last answer.
    virtual bool checkRfAck(VornCoreEnginePort& /*engine*/) { unsupported(); }
    virtual bool checkRfSync(VornCoreEnginePort& /*engine*/) { unsupported(); }
    // Appends the replica factor's synchronisation records for the server `spId` to `records`.
    virtual ActionRecords doPrepareSynchronizeRf(ActionRecords /*records*/, const OptChars& /*spId*/,
                                                 VornCoreEnginePort& /*engine*/, VornObjectMethod /*method*/,
                                                 bool /*target*/) {
        unsupported();
    }

    // --- the secondary side of the link and the replica's end
    // Withdraws a factor received over a failed link, by its id.
    virtual void recallLocalFactor(const std::optional<std::string>& /*lfId*/) { unsupported(); }
    // Drops the replica-factor references that were never confirmed.
    virtual void recallReplicaFactor() { unsupported(); }
    // A failed link: the personal factors it received go and this
    // installation's own one, which one of them had replaced, comes back.
    virtual void putBackReplacedFactor() { unsupported(); }
    // The link went through: the replaced own factor goes for good, the received ones stay.
    virtual void forgetReplacedFactor() { unsupported(); }
    // The pending references of the replica factor become the confirmed ones, or go.
    virtual void confirmReplicaFactor() { unsupported(); }
    virtual void cleanTmpReplicaFactor() { unsupported(); }
    // The run made a new replica factor; a received record was applied.
    virtual bool isNewRf() const { unsupported(); }
    virtual bool isLfSync() const { unsupported(); }
    // The final replica-factor records for the replica server `spId`.
    virtual void doPrepareFinalRfSynchronization(const OptChars& /*spId*/, VornCoreEnginePort& /*engine*/) {
        unsupported();
    }
    // Sends the prepared local-factor records to the replica through a nested run, when there are any.
    virtual void doPreparedSyncLf(VornCoreEnginePort& /*engine*/) { unsupported(); }
    // The prepared records that doPreparedSyncLf sends; none when the manager keeps none.
    virtual ActionRecords* getLfSync() { unsupported(); }
    // The secondary installation's factor is being initialised over the link.
    virtual bool isSecondaryLfInit() { unsupported(); }
    // Keeps, respectively restores, the replica-factor acknowledgement records of the output.
    virtual void setRfAckBuffer(VornCoreEnginePort& /*engine*/) { unsupported(); }
    virtual void addFromRfAckBuffer(VornCoreEnginePort& /*engine*/) { unsupported(); }
    // The outcome of a verification made while a comfort factor was added; UNKNOWN for none.
    virtual VornReturnCode getPrimaryBioLfVerification() { unsupported(); }

    // The installation's shared secret: a copy that the caller wipes.
    virtual OptBytes getCurrentVornSharedSecret() { unsupported(); }
    virtual std::int64_t getCurrentVornSharedSecretId() { unsupported(); }
    virtual bool isCurrentVornSharedSecretEmpty() { unsupported(); }
    virtual void setCurrentVornSharedSecret(const OptBytes& /*secret*/) { unsupported(); }
    virtual void setCurrentVornSharedSecretId(std::int64_t /*id*/) { unsupported(); }
    // Keeps an earlier secret for later decryption.
    virtual void addCurrentVornSharedSecretArchive(const OptBytes& /*secret*/, std::int64_t /*id*/) { unsupported(); }

    // The factor control: verification and creation ask the user.
    virtual VornReturnCode verifyLocalFactor(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/,
                                             VornObjectParameter /*kind*/, bool /*flag1*/, bool /*flag2*/) {
        unsupported();
    }
    virtual VornLocalFactorIndex createLocalFactor(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/,
                                                   std::int32_t /*objectIndex*/, VornObjectParameter /*kind*/,
                                                   AuthVectorType /*item*/, VornObjectParameter /*action*/) {
        unsupported();
    }
    // Has the home server initialise the factor through a nested run.
    virtual void createLocalFactorHome(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/,
                                       AuthVectorType /*item*/) {
        unsupported();
    }
    virtual bool canLocalFactorBeVeryfied(VornCoreIdRecord& /*record*/, AuthVectorType /*item*/,
                                          VornCoreEnginePort& /*engine*/) {
        unsupported();
    }
    virtual void finishAddTheComfortFactor(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/) {
        unsupported();
    }
    virtual void doUpdateSyncVuxLfReference(VornCoreEnginePort& /*engine*/) { unsupported(); }
    virtual void setInitPersonalFactorReferenceId(const std::vector<std::int32_t>& /*ids*/) { unsupported(); }
    virtual void setInitComfortFactorReferenceId(const std::vector<std::int32_t>& /*ids*/) { unsupported(); }
    virtual bool isLfLocked(VornCoreIdRecord& /*record*/, std::int32_t /*index*/, bool /*flag*/) { unsupported(); }
    // Adds to the run's input vectors an entry of the item that says the factor is locked.
    virtual void setLfIsLocked(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/, AuthVectorType /*item*/,
                               std::int32_t /*referenceId*/) {
        unsupported();
    }

    // The factor utilities.
    virtual void confirmPersonalFactorSuccess(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/,
                                              const VornLocalFactorIndex& /*factor*/, VornObjectParameter /*action*/) {
        unsupported();
    }
    virtual void confirmComfortFactorSuccess(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/,
                                             VornObjectParameter /*action*/) {
        unsupported();
    }
    virtual void setPersonalFactorSubstitutesComfortFactor(bool /*flag*/) { unsupported(); }
    virtual bool isPersonalFactorSubstitutesComfortFactor() { unsupported(); }
    virtual void copyPersonalFactorSubstitutesComfortFactor(bool /*flag*/) { unsupported(); }
    // The factor's secret from the buffer or the user, or a return code.
    virtual std::shared_ptr<VornLocalFactorExchange> getPersonalFactorSecret(std::int32_t /*index*/,
                                                                             std::int32_t /*bufferTime*/) {
        unsupported();
    }
    // A secondary run to the provider's server that then proves the factor.
    virtual VornReturnCode askVuxLF(std::int32_t /*factorIndex*/, std::int32_t /*providerIndex*/,
                                    const OptBytes& /*authValue*/, const ActionRecords& /*records*/,
                                    VornCoreRunPort& /*nested*/, VornCoreEnginePort& /*primary*/,
                                    const OptChars& /*spId*/) {
        unsupported();
    }
    // Revokes the personal factor at the user's servers (other than `spIds` when `others`).
    virtual void doRecoverPersonalFactor(bool /*others*/, const std::vector<CharArray>& /*spIds*/) { unsupported(); }
    virtual void removeLocalFactorData(std::int32_t /*n*/) { unsupported(); }
    virtual void removeTheVuxLfs(const OptChars& /*spId*/) { unsupported(); }

    // The update and synchronisation workers.
    // updateLf with the management object's local link (none outside one).
    virtual void updateLfWithLink(const std::shared_ptr<VornCoreIdRecord>& /*record*/, VornCoreRunEngine& /*engine*/,
                                  const std::shared_ptr<VornCoreExtObjectRecord>& /*objectRecord*/,
                                  const ActionRecords& /*actionInputRecords*/, VornCoreLocalLink* /*localLink*/) {
        unsupported();
    }
    virtual void verifyVornVersion(const ActionRecords& /*records*/) { unsupported(); }
    // A synchronisation event not yet applied to the identity.
    virtual bool isFirstPfSync(const VornCoreActionRecord& /*record*/,
                               const std::shared_ptr<VornCoreExtObjectRecord>& /*managementRecord*/) {
        unsupported();
    }
    virtual void setLfRecoveryTimeStamp(std::int64_t /*time*/) { unsupported(); }
    virtual OptBytes doVornEncryption(const OptBytes& /*data*/, const OptBytes& /*ivExtra*/,
                                      std::int64_t /*ivNumber*/) {
        unsupported();
    }
    virtual OptBytes doVornDecryption(const OptBytes& /*data*/, const OptBytes& /*ivExtra*/, std::int64_t /*ivNumber*/,
                                      std::int64_t /*secretId*/) {
        unsupported();
    }
    // Appends the local-factor link record of the object at `position`.
    virtual void prepareSyncLfLink(VornCoreIdRecord& /*record*/, VornCoreEnginePort& /*engine*/,
                                   std::int32_t /*position*/) {
        unsupported();
    }
    virtual VornReturnCode doSynchronizeReplica(const ActionRecords& /*records*/, bool /*flag*/,
                                                VornCoreEnginePort& /*engine*/) {
        unsupported();
    }

    // --- what the public entry calls; each saves the store itself
    virtual VornReturnCode changePersonalFactor() { unsupported(); }
    virtual VornReturnCode recoverPersonalFactor() { unsupported(); }
    // VORN_RC_NTD when there is no identity for the provider; VORN_RC_OK (or
    // the broadcast's code) only when the server made the removal, else the
    // server's refusal. The report says server by server what was done.
    virtual VornReturnCode removeTheVux(const OptChars& /*spId*/) { unsupported(); }
    // The identity at the provider leaves this device alone, for a server that
    // kept it at its removal (it may no longer know it): VORN_RC_NTD without one.
    virtual VornReturnCode forgetTheVux(const OptChars& /*spId*/) { unsupported(); }
    virtual VornCoreRemovalReport getRemovalReport() const { unsupported(); }
    virtual VornReturnCode addComfortFactor(VornCoreRunPort& /*core*/) { unsupported(); }
    virtual VornReturnCode removeComfortFactor(VornCoreRunPort& /*core*/) { unsupported(); }
    virtual bool isAvailablePersonalFactor() { unsupported(); }
    virtual bool isAvailableComfortFactor() { unsupported(); }
    virtual bool allowAddComfortFactor() { unsupported(); }

    // Makes the manager of a run: `position` of the user's local-factor record
    // (-1 for none), the identity index and the environment.
    class Factory {
    public:
        virtual ~Factory() = default;
        virtual std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t position,
                                                                std::int32_t index, const VornCoreEnv& env) const = 0;
    };
    static Installed<const Factory> ref;
    // The installed factory's manager, or the factor-less one.
    static std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t position,
                                                           std::int32_t index, const VornCoreEnv& env);
};

}  // namespace vorn
