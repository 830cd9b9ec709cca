#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreMemory.h"
#include "core/records/VornCoreVuxIdRecord.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorIndex.h"
#include "localfactor/VornLocalSecurityProfile.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/localfactor/LocalFactorIndex.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"
#include "vocabulary/client/ReplicaType.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreEnginePort;
class VornCoreEnv;
class VornCoreEventRecord;
class VornCoreIOEnv;
class VornCoreIdRecord;
class VornCoreRunEngine;
class VornCoreRunPort;
class VornCoreStoreEnv;
class VornLocalFactorBackupData;
class VornLocalFactorBaseRecord;
class VornLocalFactorControl;
class VornLocalFactorExchange;
class VornLocalFactorProviderRecord;
class VornLocalFactorReplica;
class VornLocalFactorSecretArchiveRecord;
class VornLocalFactorSynchronization;
class VornLocalFactorTemporaryBaseRecord;
class VornLocalFactorTimeLock;
class VornLocalFactorUpdate;
class VornLocalFactorUtils;
class VornLocalFactorWorkers;

// The local-factor manager of one run, or of one factor or server operation
// of the public entry. It keeps no stored state: the current user's memory
// record is read from the store's list anew for every operation (changes of
// any manager are seen at once and are written with the identity file). It
// holds the run's state: the working time locks (one per factor position),
// the kind of factor really entered, revocation and link flags, the staged
// home server and the servers of secondary exchanges; and its five workers.
//
// Positions and reference ids are NOT_FOUND (INT_MIN) when there is none.
// Spids are character arrays, equal when their characters are. Operations
// that change the memory record raise "unsupported feature" when the manager
// has no current user; queries answer none, false or NOT_FOUND.
//
// The store's lock is held while the manager reads or changes the records,
// never while it waits for the user or a nested run.
class VornLocalFactorMain : public VornCoreLocalFactorPort {
public:
    static constexpr std::int32_t NOT_FOUND = VornLocalFactorIndex::NONE;
    using LfRecords = VornLocalFactorMemRecord::LfRecords;
    using TmpLfRecords = VornLocalFactorMemRecord::TmpLfRecords;
    using TimeLocks = std::vector<std::shared_ptr<VornLocalFactorTimeLock>>;
    using Spids = std::vector<CharArray>;

    // `lfUserIndex` is the position of the user's memory record (-1 for none).
    VornLocalFactorMain(VornCoreRunPort& vornCore, std::int32_t lfUserIndex, std::int32_t index,
                        const VornCoreEnv& vornCoreEnv);
    VornLocalFactorMain(VornCoreRunPort& vornCore, std::int32_t lfUserIndex, std::int32_t index,
                        const VornCoreEnv& vornCoreEnv, const VornLocalFactorWorkers& workers);
    ~VornLocalFactorMain() override;
    VornLocalFactorMain(const VornLocalFactorMain&) = delete;
    VornLocalFactorMain& operator=(const VornLocalFactorMain&) = delete;

    // Makes every run's manager this one (with the given workers, or this layer's).
    static void install(std::shared_ptr<const VornLocalFactorWorkers> workers = nullptr);

    // --- workers and environment
    VornCoreRunEngine& getEngine();
    VornLocalFactorControl& getControl() { return *control_; }
    VornLocalFactorSynchronization& getSynchro() { return *synchro_; }
    VornLocalFactorUpdate& getUpdate() { return *update_; }
    VornLocalFactorUtils& getUtils() { return *utils_; }
    VornLocalFactorReplica& getReplica() { return *replica_; }
    const VornLocalSecurityProfile& getLocalSecurityProfile() const override { return localSecurityProfile_; }
    VornCoreMemory& getCoreMemory() override { return memory_; }
    VornCoreIOEnv& getIO() { return io_; }
    std::int32_t getIndex() const { return index_; }
    std::int32_t getLfUserIndex() const { return lfUserIndex_; }
    // The store's lock, for workers that change the records; never held
    // while waiting for the user or a nested run.
    std::unique_lock<std::recursive_mutex> lockStore();
    // A new run for the manager's index and environment with the run's sender.
    std::unique_ptr<VornCoreRunPort> newVornCore();

    // --- run state kept for the workers
    TimeLocks& getTimeLock() { return timeLock_; }
    LocalFactorIndex getReallyUsedLF() const { return reallyUsedLF_; }
    bool isImplicitFailureCounted() const { return implicitFailureCounted_; }
    void setImplicitFailureCounted(bool counted) { implicitFailureCounted_ = counted; }
    VornReturnCode getLfUpdateStatus() const { return lfUpdateStatus_; }
    void setLfUpdateStatus(VornReturnCode status) { lfUpdateStatus_ = status; }
    VornReturnCode getReplicaUpdateStatus() const { return replicaUpdateStatus_; }
    void setReplicaUpdateStatus(VornReturnCode status) { replicaUpdateStatus_ = status; }
    bool isLfSync() const override { return lfSync_; }
    void setLfSync(bool sync) { lfSync_ = sync; }
    bool isSpRecordRemoved() const { return spRecordRemoved_; }
    void setSpRecordRemoved(bool removed) { spRecordRemoved_ = removed; }
    // The factor whose verification at the run's server awaits the server's status.
    // The run's protocol version with its server and that of a secondary run.
    std::pair<std::int32_t, std::int32_t> getVersions() const;
    std::int32_t getPendingLfIndex() const { return pendingLfIndex_; }
    void setPendingLfIndex(std::int32_t index) { pendingLfIndex_ = index; }
    bool isNewRf() const override { return newRf_; }
    void setNewRf(bool newRf) { newRf_ = newRf; }

    // --- the user's records (each call reads the store's list anew)
    bool hasCurrentUser();
    // None without a current user.
    std::shared_ptr<VornLocalFactorMemRecord> getCurrentLfMemRecord();
    // Copies of the lists (the records themselves are shared); empty without a user.
    LfRecords getCurrentLfRecord();
    TmpLfRecords getCurrentTmpLfRecord();
    // The record or buffer at a position; none outside the list.
    std::shared_ptr<VornLocalFactorBaseRecord> getLfRecordAt(std::int32_t position);
    std::shared_ptr<VornLocalFactorTemporaryBaseRecord> getTmpRecordAt(std::int32_t position);
    std::int32_t getPersonalFactorIndex() override;
    std::int32_t getComfortFactorIndex() override;
    std::int32_t getTmpPersonalFactorIndex();
    std::int32_t getTmpComfortFactorIndex();
    std::shared_ptr<VornLocalFactorBaseRecord> getPersonalFactorRecord();
    std::shared_ptr<VornLocalFactorBaseRecord> getComfortFactorRecord();
    std::shared_ptr<VornLocalFactorTemporaryBaseRecord> getTmpPersonalFactorRecord();
    std::shared_ptr<VornLocalFactorTemporaryBaseRecord> getTmpComfortFactorRecord();
    std::int32_t getLfRecordByName(const std::optional<std::string>& lfId);
    VornLocalFactorIndex getLocalFactorIndexByMethod(VornObjectParameter method, const OptChars& spid) override;
    VornLocalFactorIndex getLocalFactorIndexByAuthVector(AuthVectorType item, const OptChars& spid) override;
    VornLocalFactorIndex getLocalFactorIndexCommon(const OptChars& spid, VornLocalFactorIndex result);
    bool isAnyLf();
    bool isPersonalFactor();
    bool hasPersonalFactor() override { return isPersonalFactor(); }
    bool isPersonalFactor(const OptChars& spid) override;
    bool isPersonalFactorOnlyAt(const OptChars& spid) override;
    bool isPersonalFactor(std::int32_t lfIndex);
    bool isVornEncryption() override;
    std::shared_ptr<VornCoreIdRecord> findRecord(const OptChars& spid) override;
    std::optional<std::vector<VornCoreVuxIdRecord>> findSpids();
    std::int32_t syncStore() override;
    bool isEmptyLf() const { return lfUserIndex_ == NOT_FOUND; }
    bool isUserLf();
    std::int32_t revokeRecord(const OptChars& spid);

    // --- time locks and buffer
    bool isLfLockedDual(const OptChars& spid1, const OptChars& spid2, std::int32_t lfIndex) override;
    bool isLfLockedByAnySp();
    void displayLfIsLocked(const OptChars& spid, std::int32_t lfIndex);
    void displayLfIsLocked(const OptChars& spid1, const OptChars& spid2, std::int32_t lfIndex) override;
    std::shared_ptr<VornLocalFactorTimeLock> getMaxTimeLock(
        const std::vector<std::shared_ptr<VornLocalFactorProviderRecord>>& records);
    std::shared_ptr<VornLocalFactorTimeLock> getNewTimeLock(const VornLocalFactorBaseRecord& lfRecord,
                                                            const VornCoreIdRecord& idRecord);
    void mergeTimeLock(const TimeLocks& locks, const OptChars& spid, LocalFactorIndex used);
    // Takes over the working locks and the factor really used of a nested run's manager.
    void mergeTimeLock(VornCoreLocalFactorPort& other) override;
    void setLocalFactorBufferMultiuse(std::int32_t position) override;
    void resetLocalFactorBufferMultiuse(std::int32_t position) override;
    void cleanLocalFactorBufferMultiuse() override;
    void cleanCurrentTmpLfRecord();
    bool isPfMultiuse() override;
    std::int32_t getLocalFactorBufferTime(std::int32_t lfIndex) override;
    std::int32_t getLocalFactorBufferTime(std::int32_t lfIndex, const OptChars& spid);

    // --- verification outcome and final update
    void prepareLfVerification(VornCoreRunEngine& engine, AuthVectorType item, const OptBytes& value,
                               std::int32_t secondaryIndex) override;
    // Carries the run's failures into the stored locks, or confirms its
    // success; runs once per manager (later calls do nothing), so every
    // path that ends an operation may call it.
    void finalLfUpdate(const std::shared_ptr<VornCoreIdRecord>& record) override;
    void confirmLFSuccess(const OptChars& spid);
    void confirmSuccessOther(const OptChars& spid);
    std::shared_ptr<VornCoreActionRecord> getLfConfirmation() override;
    std::shared_ptr<VornCoreActionRecord> getLfReconfirmation(VornCoreEventRecord& event);

    // --- home server and replica servers
    OptChars getMyHomeVuxSpid() override;
    std::optional<std::string> getMyHomeVuxR3Url() override;
    std::optional<std::string> getMyHomeVuxGuiUrl() override;
    bool isHomeVux() override;
    bool isMyHomeVux(const OptChars& spid);
    bool isMyHomeVux(const std::optional<std::string>& spid) override;
    void setNewMyHomeVuxGuiUrl(const std::optional<std::string>& url) override;
    void resetMyHomeVuxGuiUrl();
    void setMyHomeVux(const OptChars& spid, const std::optional<std::string>& r3Url) override;
    // The home server from the home-server settings of the slot's identities,
    // adopted in the run with the home server itself; VORN_RC_IHE on the
    // engine when the identities name different ones.
    void settleMyHomeVux(VornCoreIdRecord& record, VornCoreEnginePort& engine) override;
    void setReplicaHomeVuxParams(VornCoreEnginePort& engine) override;
    // Writes the home server a request names only when it is one of the
    // user's identities (same spid and URL, ASCII case ignored in the URL);
    // otherwise "unsupported feature" and the stored home stays.
    void setReplicaHomeVux(VornCoreIdRecord& record, VornCoreEnginePort& engine) override;
    // The same check guards the change of the home server.
    void changeMyHomeVux(const VornCoreIdRecord& record, const OptChars& spid, const std::optional<std::string>& r3Url,
                         const std::optional<std::string>& guiUrl);
    // The local link's form: the home's identity record may be absent.
    void changeMyHomeVux(const VornCoreIdRecord* record, const OptChars& spid, const std::optional<std::string>& r3Url,
                         const std::optional<std::string>& guiUrl) override;
    void resetMyHomeVux() override;
    void initHomeVuxParams() override;
    void initHomeVuxParams(const VornCoreIdRecord& record) override;
    bool isHomeVuxReplica() override { return homeVuxReplica_; }
    const std::optional<std::string>& getReplicaHomeVuxSpid() const { return replicaHomeVuxSpid_; }
    const std::optional<std::string>& getReplicaHomeVuxR3Url() const { return replicaHomeVuxR3Url_; }
    const std::optional<std::string>& getReplicaHomeVuxGuiUrl() const { return replicaHomeVuxGuiUrl_; }
    OptChars getReplicaVuxSpid() override;
    void setReplicaVuxSpid(const OptChars& spid, ReplicaType type) override;
    void clearReplicaVuxSpid() override;
    void resetLocalReplica() override;
    bool isOtherReplicaVuxSpid(const OptChars& spid) override;
    ReplicaType getReplicaType() override;
    const Spids& getSxSpid() const { return sxSpid_; }
    void addSxSpid(const OptChars& spid);

    // --- shared secret, revocation and replica-factor state
    bool isCurrentVornSharedSecretEmpty() override;
    OptBytes getCurrentVornSharedSecret() override;
    void setCurrentVornSharedSecret(const OptBytes& secret) override;
    std::int64_t getCurrentVornSharedSecretId() override;
    void setCurrentVornSharedSecretId(std::int64_t id) override;
    VornLocalFactorMemRecord::Archive getCurrentVornSharedSecretArchive();
    void addCurrentVornSharedSecretArchive(std::shared_ptr<VornLocalFactorSecretArchiveRecord> item);
    void addCurrentVornSharedSecretArchive(const OptBytes& secret, std::int64_t id) override;
    void clearCurrentVornSharedSecretArchive() override;
    void setCurrentDummyVornSharedSecret() override;
    // A new shared secret of the internal-key length with the id 0, for a link
    // on which neither installation had one.
    void initVornEncryption() override;
    void setMeetingRoomId(const OptBytes& id) override;
    void resetVornSharedSecret() override;
    bool isLfRevocation() override { return lfRevocation_; }
    void setLfRevocation(bool revocation) override { lfRevocation_ = revocation; }
    bool isPrimaryLfRevocation() override { return primaryLfRevocation_; }
    void setPrimaryLfRevocation(bool revocation) override { primaryLfRevocation_ = revocation; }
    std::int64_t getLfRevocationTimeStamp() const { return lfRevocationTimeStamp_; }
    void setLfRevocationTimeStamp(std::int64_t time) { lfRevocationTimeStamp_ = time; }
    // Now, unless a time is kept already: the run's first revocation time stays.
    void setLfRevocationTimeStamp() override;
    bool isReplicaSharedSecretSync() const { return replicaSharedSecretSync_; }
    void setReplicaSharedSecretSync(bool sync) override { replicaSharedSecretSync_ = sync; }
    bool isForcedReplicaLf() const { return forcedReplicaLf_; }
    void setForcedReplicaLf(bool forced) override { forcedReplicaLf_ = forced; }
    std::int32_t getReplicaFactorIndex();
    void confirmReplicaFactor() override;
    void cleanTmpReplicaFactor() override;
    // Without a replica factor nothing happens.
    void recallReplicaFactor() override;
    OptBytes getReferenceValue(std::int32_t lfIndex, const OptChars& spid);
    std::int32_t getReferenceId(std::int32_t lfIndex, const OptChars& spid, bool flag) override;
    bool isLfReference(const VornLocalFactorIndex& lookup);
    std::optional<ReplicaReference> getReplicaReference(const OptChars& spId) override;

    // --- removal of a server and recall
    // With a personal factor the user proves presence first. The entered
    // attempt is always stored: the final update and the store's save also
    // run when the removal raises, before the error goes on.
    VornReturnCode removeTheVux(const OptChars& spId) override;
    VornReturnCode removeTheVux(const std::shared_ptr<VornCoreIdRecord>& record, const OptChars& spid,
                                const std::shared_ptr<VornLocalFactorExchange>& factor);
    // Only after a removal the server did not take: the identity goes here as
    // an erase takes it, with its factors, and the store is written.
    VornReturnCode forgetTheVux(const OptChars& spId) override;
    // What the last removal did, server by server.
    VornCoreRemovalReport getRemovalReport() const override { return removalReport_; }
    void recallLocalFactor(const std::optional<std::string>& lfId) override;
    // A received personal factor (`replacingLfId`) takes the place of the one
    // at `position`: that one is kept, unchanged, until the link ends.
    void keepReplacedFactor(std::int32_t position, const std::optional<std::string>& replacingLfId);
    // A personal factor a link added beside the own ones (none had its
    // place): it goes again when the link fails.
    void keepReceivedFactor(const std::optional<std::string>& lfId);
    void putBackReplacedFactor() override;
    void forgetReplacedFactor() override {
        replacedFactor_.reset();
        receivedFactors_.clear();
    }

    // --- the user-interface calls; a dialog without an answer counts as VORN_RC_NAU
    std::shared_ptr<VornLocalFactorExchange> getNewPersonalFactor();
    std::shared_ptr<VornLocalFactorExchange> getPersonalFactor(const std::shared_ptr<VornLocalFactorBaseRecord>& record,
                                                               std::int32_t lfIndex);
    std::shared_ptr<VornLocalFactorExchange> getComfortFactor(
        const std::shared_ptr<VornLocalFactorBaseRecord>& comfortRecord,
        const std::shared_ptr<VornLocalFactorBaseRecord>& personalRecord, std::int32_t comfortIndex,
        std::int32_t personalIndex);
    std::shared_ptr<VornLocalFactorExchange> getNewComfortFactor(const std::vector<LocalFactorTechnology>& technologies);
    std::vector<LocalFactorTechnology> getAvailableComfortFactorTechnology();
    bool isBtDeviceVisible();
    bool displayLfMergeConfirmation(const std::optional<std::string>& first, const std::optional<std::string>& second);
    void displayLfMissingReplica(const std::vector<std::string>& spids);
    void displayLfCommunicationProblem(const std::vector<std::string>& spids);
    std::shared_ptr<VornLocalFactorBackupData> getLocalFactorKeyboardData(const std::optional<std::string>& boardId);
    bool setLocalFactorKeyBoardData(const std::shared_ptr<VornLocalFactorBackupData>& data);

    // --- what the core reaches through its port
    std::int32_t getCurrentLfRecordCount() override;
    std::vector<std::int64_t> getNewReferenceTimeStamps() override;
    bool hasSpRecord(const VornLocalFactorIndex& factor, const OptChars& spId, AuthVectorType item) override;
    std::shared_ptr<VornLocalFactorExchange> getPersonalFactorSecret(std::int32_t index,
                                                                     std::int32_t bufferTime) override;
    void doRecoverPersonalFactor(bool others, const std::vector<CharArray>& spIds) override;
    void removeLocalFactorData(std::int32_t n) override;
    void removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool temporary) override;
    // An identity erased at a server: the replica factor's references there are
    // revoked, each keeping its revoked id (no user id); nothing without one.
    void removeRF(const OptChars& spId) override;
    void updateLf(const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine,
                  const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                  const ActionRecords& actionInputRecords) override;
    bool isReplicaFactor(const std::shared_ptr<VornCoreIdRecord>& record) override;
    void doRfReferenceChange(VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    void confirmRfChangeSuccess(VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    void createReplicaFactor(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool reinit) override;
    void removeServiceProvider(VornCoreIdRecord& record) override;
    void prepareSyncLfData(VornCoreRunEngine& engine, VornCoreLocalLink* localLink) override;
    VornReturnCode verifyLocalFactor(VornCoreIdRecord& record, VornCoreEnginePort& engine, VornObjectParameter kind,
                                     bool skipLockCheck, bool initNewReferences) override;
    bool canLocalFactorBeVeryfied(VornCoreIdRecord& record, AuthVectorType item, VornCoreEnginePort& engine) override;
    bool isLfLocked(VornCoreIdRecord& record, std::int32_t index, bool tolerant) override;
    VornLocalFactorIndex createLocalFactor(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                           std::int32_t objectIndex, VornObjectParameter kind, AuthVectorType item,
                                           VornObjectParameter action) override;
    void setLfIsLocked(VornCoreIdRecord& record, VornCoreEnginePort& engine, AuthVectorType item,
                       std::int32_t referenceId) override;
    void setInitPersonalFactorReferenceId(const std::vector<std::int32_t>& ids) override;
    void createLocalFactorHome(VornCoreIdRecord& record, VornCoreEnginePort& engine, AuthVectorType item) override;
    void doUpdateSyncVuxLfReference(VornCoreEnginePort& engine) override;
    std::int32_t getAlternativeLf(std::int32_t index) override;
    std::optional<ProviderReference> getProviderReference(std::int32_t index, const OptChars& spId) override;
    std::optional<std::string> getLfId(std::int32_t index) override;
    void finishAddTheComfortFactor(VornCoreIdRecord& record, VornCoreEnginePort& engine) override;
    void setInitComfortFactorReferenceId(const std::vector<std::int32_t>& ids) override;
    void confirmPersonalFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                      const VornLocalFactorIndex& factor, VornObjectParameter action) override;
    void confirmComfortFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                     VornObjectParameter action) override;
    void setPersonalFactorSubstitutesComfortFactor(bool flag) override;
    bool isPersonalFactorSubstitutesComfortFactor() override;
    // Another run's flag taken over; the buffered secrets stay as they are.
    void copyPersonalFactorSubstitutesComfortFactor(bool flag) override;
    VornReturnCode askVuxLF(std::int32_t factorIndex, std::int32_t providerIndex, const OptBytes& authValue,
                            const ActionRecords& records, VornCoreRunPort& nested, VornCoreEnginePort& primary,
                            const OptChars& spId) override;
    void removeTheVuxLfs(const OptChars& spId) override;
    // Removes the record at the position with its buffer and working lock
    // and renumbers the links of the others; nothing outside the list.
    void removeFactorRecord(std::int32_t position);
    // Puts a record back at the position with a new buffer and working lock
    // and renumbers the links of the others.
    void insertFactorRecord(std::int32_t position, std::shared_ptr<VornLocalFactorBaseRecord> record);
    VornReturnCode changePersonalFactor() override;
    VornReturnCode recoverPersonalFactor() override;
    VornReturnCode addComfortFactor(VornCoreRunPort& core) override;
    VornReturnCode removeComfortFactor(VornCoreRunPort& core) override;
    bool isAvailablePersonalFactor() override;
    bool isAvailableComfortFactor() override;
    bool allowAddComfortFactor() override;

    // --- synchronisation records: the synchronisation and update workers
    void updateLfWithLink(const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine,
                          const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                          const ActionRecords& actionInputRecords, VornCoreLocalLink* localLink) override;
    void verifyVornVersion(const ActionRecords& records) override;
    bool isFirstPfSync(const VornCoreActionRecord& record,
                       const std::shared_ptr<VornCoreExtObjectRecord>& managementRecord) override;
    void setLfRecoveryTimeStamp(std::int64_t time) override;
    void doBackwardVornSharedSecretSync(VornCoreActionRecord& record, VornCoreLocalLink& link,
                                        const OptChars& spId) override;
    OptBytes doVornPrimaryDecryption(const OptBytes& encrypted, VornCoreLocalLink& link) override;
    // The objects' form: `ivExtra` is the spid's text, `ivNumber` the time stamp.
    OptBytes doVornEncryption(const OptBytes& data, const OptBytes& ivExtra, std::int64_t ivNumber) override;
    OptBytes doVornDecryption(const OptBytes& data, const OptBytes& ivExtra, std::int64_t ivNumber,
                              std::int64_t secretId) override;
    VornReturnCode doSynchronizeReplica(const ActionRecords& records, bool flag, VornCoreEnginePort& engine) override;
    void prepareSyncLfLink(VornCoreIdRecord& record, VornCoreEnginePort& engine, std::int32_t position) override;
    ActionRecords doPrepareSynchronizeRf(ActionRecords records, const OptChars& spId, VornCoreEnginePort& engine,
                                         VornObjectMethod method, bool target) override;

    // --- the local link's services, answered by the workers
    void doPrepareFinalRfSynchronization(const OptChars& spId, VornCoreEnginePort& engine) override;
    // The synchronisation worker's code (VORN_RC_NTD: nothing prepared) is not the link's concern.
    void doPreparedSyncLf(VornCoreEnginePort& engine) override;
    // The synchronisation worker's own list, never a copy.
    ActionRecords* getLfSync() override;
    bool isSecondaryLfInit() override;
    void setRfAckBuffer(VornCoreEnginePort& engine) override;
    void addFromRfAckBuffer(VornCoreEnginePort& engine) override;
    bool checkRfAck(VornCoreEnginePort& engine) override;
    bool checkRfSync(VornCoreEnginePort& engine) override;
    VornReturnCode getPrimaryBioLfVerification() override;
    void confirmLfVerificationSuccess() override;
    VornReturnCode beginReplicaLfVerification(VornCoreIdRecord& record, VornCoreEnginePort& engine, bool primary,
                                             VornObjectParameter direction) override;
    VornReturnCode readReplicaLfVerdicts(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                             VornObjectParameter direction) override;

private:
    VornCoreRemovalReport removalReport_;
    using Lock = std::unique_lock<std::recursive_mutex>;

    Lock lock();
    // Under the lock: the memory record, or none.
    std::shared_ptr<VornLocalFactorMemRecord> memoryRecord();
    // Under the lock: the memory record; "unsupported feature" without one.
    VornLocalFactorMemRecord& requireMemoryRecord();
    void alignTemporaryRecords();
    void implicitFailure(std::int32_t position);
    // Whether the user has an identity at that server under that URL.
    bool isUserIdentity(const std::optional<std::string>& spid, const std::optional<std::string>& url);
    void countFailure(VornLocalFactorBaseRecord& record, const OptChars& spid, const VornLocalFactorTimeLock& working);
    void finishRemoval(const std::shared_ptr<VornCoreIdRecord>& record);
    std::shared_ptr<VornLocalFactorBaseRecord> bufferedFactor(std::int32_t lfIndex);
    static std::shared_ptr<VornLocalFactorExchange> orRefused(std::shared_ptr<VornLocalFactorExchange> exchange);

    VornCoreRunPort& vornCore_;
    std::int32_t lfUserIndex_;
    std::int32_t index_;
    VornCoreStoreEnv& store_;
    VornCoreMemory memory_;
    VornCoreIOEnv& io_;
    VornLocalSecurityProfile localSecurityProfile_;
    std::unique_ptr<VornLocalFactorSynchronization> synchro_;
    std::unique_ptr<VornLocalFactorUpdate> update_;
    std::unique_ptr<VornLocalFactorControl> control_;
    std::unique_ptr<VornLocalFactorUtils> utils_;
    std::unique_ptr<VornLocalFactorReplica> replica_;
    TimeLocks timeLock_;
    // The own personal factor a link replaced, with its comfort factor, until the link ends.
    struct ReplacedFactor {
        std::int32_t position = NOT_FOUND;
        std::shared_ptr<VornLocalFactorBaseRecord> record;
        std::int32_t alternative = NOT_FOUND;
        std::shared_ptr<VornLocalFactorBaseRecord> comfort;
        std::optional<std::string> replacingLfId;
    };
    std::optional<ReplacedFactor> replacedFactor_;
    // The ids of the personal factors a link added, until the link ends.
    std::vector<std::string> receivedFactors_;
    LocalFactorIndex reallyUsedLF_ = LocalFactorIndex::UNKNOWN;
    bool implicitFailureCounted_ = false;
    VornReturnCode lfUpdateStatus_ = VornReturnCode::VORN_RC_UNKNOWN;
    VornReturnCode replicaUpdateStatus_ = VornReturnCode::VORN_RC_UNKNOWN;
    bool lfSync_ = false;
    bool spRecordRemoved_ = false;
    bool newRf_ = false;
    std::int32_t pendingLfIndex_ = NOT_FOUND;
    bool finalLfUpdateDone_ = false;
    // Home and replica servers of the run.
    Spids sxSpid_;
    bool homeVuxReplica_ = true;
    std::optional<std::string> replicaHomeVuxSpid_;
    std::optional<std::string> replicaHomeVuxR3Url_;
    std::optional<std::string> replicaHomeVuxGuiUrl_;
    // Revocation and link state of the run.
    bool lfRevocation_ = false;
    bool primaryLfRevocation_ = false;
    std::int64_t lfRevocationTimeStamp_ = std::numeric_limits<std::int64_t>::min();
    bool replicaSharedSecretSync_ = false;
    bool forcedReplicaLf_ = false;
};

}  // namespace vorn
