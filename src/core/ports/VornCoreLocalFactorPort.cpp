/*
 * Decides which local-factor manager a run works with. create() asks the factory installed in ref
 * and, while there is none, builds a fallback bound to the run's core. The fallback stores nothing
 * that callers hand it: its setters drop their values and its queries give fixed answers, so a set
 * is not visible in a later get. Only the memory it passes on, which belongs to the core, is real
 * run state.
 */
#include "core/ports/VornCoreLocalFactorPort.h"

#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunPort.h"

namespace vorn {

namespace {

// The manager of a run without a local-factor layer: it knows no factor, home
// server or replica, so updates do nothing and queries answer no; the factor
// operations it does not name keep the port's unsupported-feature error.
class NoLocalFactors : public VornCoreLocalFactorPort {
public:
    // Keeps a reference to the core without owning it, so the core must outlive this manager.
    explicit NoLocalFactors(VornCoreRunPort& core) : core_(core) {}
    void removeMyReplicaFactor(const OptChars&, const OptBytes&, bool) override {}
    // Passes on the core's own memory, so changes made through this manager are seen by the rest
    // of the run.
    VornCoreMemory& getCoreMemory() override { return core_.getMemory(); }
    // The reference points into this object and ends with it; a caller that needs the profile for
    // longer must copy it.
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override { return profile_; }
    void finalLfUpdate(const std::shared_ptr<VornCoreIdRecord>&) override {}
    void updateLf(const std::shared_ptr<VornCoreIdRecord>&, VornCoreRunEngine&,
                  const std::shared_ptr<VornCoreExtObjectRecord>&, const ActionRecords&) override {}
    std::optional<std::string> getMyHomeVuxGuiUrl() override { return std::nullopt; }
    OptChars getReplicaVuxSpid() override { return std::nullopt; }
    bool isPfMultiuse() override { return false; }
    // Null means that there is nothing to confirm, so callers have to test the pointer before
    // using it.
    std::shared_ptr<VornCoreActionRecord> getLfConfirmation() override { return nullptr; }
    bool isReplicaFactor(const std::shared_ptr<VornCoreIdRecord>&) override { return false; }
    bool isMyHomeVux(const std::optional<std::string>&) override { return false; }
    bool isHomeVux() override { return false; }
    void setNewMyHomeVuxGuiUrl(const std::optional<std::string>&) override {}
    void resetMyHomeVux() override {}
    void resetVornSharedSecret() override {}
    bool isVornEncryption() override { return false; }
    ReplicaType getReplicaType() override { return ReplicaType::REPLICA_TYPE_UNKNOWN; }
    bool isPersonalFactor(const OptChars&) override { return false; }
    bool isPersonalFactorOnlyAt(const OptChars&) override { return false; }
    std::optional<ReplicaReference> getReplicaReference(const OptChars&) override { return std::nullopt; }
    // Returns normally although nothing was prepared; a return from here is no sign that a factor
    // can be verified.
    void prepareLfVerification(VornCoreRunEngine&, AuthVectorType, const OptBytes&, std::int32_t) override {}
    void doRfReferenceChange(VornCoreIdRecord&, VornCoreRunEngine&) override {}
    void confirmRfChangeSuccess(VornCoreIdRecord&, VornCoreRunEngine&) override {}
    // Makes no factor and raises nothing, and isReplicaFactor() still answers false afterwards.
    void createReplicaFactor(VornCoreIdRecord&, VornCoreRunEngine&, bool) override {}
    void removeServiceProvider(VornCoreIdRecord&) override {}
    void clearCurrentVornSharedSecretArchive() override {}
    void removeRF(const OptChars&) override {}
    void setCurrentDummyVornSharedSecret() override {}
    void resetLocalReplica() override {}
    void clearReplicaVuxSpid() override {}
    std::int32_t syncStore() override { return 0; }
    void prepareSyncLfData(VornCoreRunEngine&, VornCoreLocalLink*) override {}
    bool hasPersonalFactor() override { return false; }
    // The index queries must agree with hasPersonalFactor(): a real index here would send callers
    // to a factor that does not exist.
    std::int32_t getPersonalFactorIndex() override { return VornLocalFactorIndex::NONE; }
    std::int32_t getComfortFactorIndex() override { return VornLocalFactorIndex::NONE; }
    VornLocalFactorIndex getLocalFactorIndexByMethod(VornObjectParameter, const OptChars&) override { return {}; }
    VornLocalFactorIndex getLocalFactorIndexByAuthVector(AuthVectorType, const OptChars&) override { return {}; }
    std::int32_t getLocalFactorBufferTime(std::int32_t) override { return 0; }
    std::int32_t getReferenceId(std::int32_t, const OptChars&, bool) override { return VornLocalFactorIndex::NONE; }
    void cleanLocalFactorBufferMultiuse() override {}
    void setLocalFactorBufferMultiuse(std::int32_t) override {}
    void resetLocalFactorBufferMultiuse(std::int32_t) override {}
    // The lock queries do not depend on the lock setters: after setLfIsLocked(), isLfLocked() and
    // this query still answer false.
    bool isLfLockedDual(const OptChars&, const OptChars&, std::int32_t) override { return false; }
    void displayLfIsLocked(const OptChars&, const OptChars&, std::int32_t) override {}
    void mergeTimeLock(VornCoreLocalFactorPort&) override {}
    // The revocation flags are not kept: setLfRevocation(true) followed by isLfRevocation() gives
    // false.
    void setLfRevocation(bool) override {}
    bool isLfRevocation() override { return false; }
    void setLfRevocationTimeStamp() override {}
    void setPrimaryLfRevocation(bool) override {}
    bool isPrimaryLfRevocation() override { return false; }
    // The count of 0 fits the empty time-stamp list and the null from findRecord(), so a loop
    // bounded by it never starts.
    std::int32_t getCurrentLfRecordCount() override { return 0; }
    std::vector<std::int64_t> getNewReferenceTimeStamps() override { return {}; }
    bool hasSpRecord(const VornLocalFactorIndex&, const OptChars&, AuthVectorType) override { return false; }
    std::shared_ptr<VornCoreIdRecord> findRecord(const OptChars&) override { return nullptr; }
    // A literal -1, not VornLocalFactorIndex::NONE as in the index queries above; a change to that
    // constant would not reach this answer.
    std::int32_t getAlternativeLf(std::int32_t) override { return -1; }
    std::optional<ProviderReference> getProviderReference(std::int32_t, const OptChars&) override {
        return std::nullopt;
    }
    std::optional<std::string> getLfId(std::int32_t) override { return std::nullopt; }
    OptChars getMyHomeVuxSpid() override { return std::nullopt; }
    std::optional<std::string> getMyHomeVuxR3Url() override { return std::nullopt; }
    bool isHomeVuxReplica() override { return false; }
    // The home server given here is dropped, so getMyHomeVuxSpid() and getMyHomeVuxR3Url() stay
    // empty and isHomeVux() stays false.
    void setMyHomeVux(const OptChars&, const std::optional<std::string>&) override {}
    void settleMyHomeVux(VornCoreIdRecord&, VornCoreEnginePort&) override {}
    void setReplicaHomeVux(VornCoreIdRecord&, VornCoreEnginePort&) override {}
    void setReplicaVuxSpid(const OptChars&, ReplicaType) override {}
    bool isOtherReplicaVuxSpid(const OptChars&) override { return false; }
    void setMeetingRoomId(const OptBytes&) override {}
    void initHomeVuxParams() override {}
    void initHomeVuxParams(const VornCoreIdRecord&) override {}
    void setReplicaHomeVuxParams(VornCoreEnginePort&) override {}
    void setForcedReplicaLf(bool) override {}
    void setReplicaSharedSecretSync(bool) override {}
    void confirmLfVerificationSuccess() override {}
    bool checkRfAck(VornCoreEnginePort&) override { return false; }
    bool checkRfSync(VornCoreEnginePort&) override { return false; }
    // Hands the caller's list back unchanged, because the result takes the place of the list
    // passed in: with three records gathered so far, the same three come back in the same order.
    // An empty list here would lose them. The by-value parameter is moved out on return, not
    // copied again.
    ActionRecords doPrepareSynchronizeRf(ActionRecords records, const OptChars&, VornCoreEnginePort&, VornObjectMethod,
                                         bool) override {
        return records;
    }
    void recallLocalFactor(const std::optional<std::string>&) override {}
    void recallReplicaFactor() override {}
    void putBackReplacedFactor() override {}
    void forgetReplacedFactor() override {}
    void confirmReplicaFactor() override {}
    void cleanTmpReplicaFactor() override {}
    bool isNewRf() const override { return false; }
    bool isLfSync() const override { return false; }
    void doPrepareFinalRfSynchronization(const OptChars&, VornCoreEnginePort&) override {}
    void doPreparedSyncLf(VornCoreEnginePort&) override {}
    // Null, not a pointer to an empty list, in step with isLfSync() answering false; callers must
    // check before they dereference it.
    ActionRecords* getLfSync() override { return nullptr; }
    bool isSecondaryLfInit() override { return false; }
    void setRfAckBuffer(VornCoreEnginePort&) override {}
    void addFromRfAckBuffer(VornCoreEnginePort&) override {}
    // Deliberately not VORN_RC_OK, so that a caller testing for success does not take a
    // verification that never ran as passed.
    VornReturnCode getPrimaryBioLfVerification() override { return VornReturnCode::VORN_RC_UNKNOWN; }
    // The shared-secret queries have to agree with each other: no bytes, id 0 and empty. They stay
    // so after the setters below; setCurrentVornSharedSecretId(7), for example, still leaves the
    // id at 0.
    OptBytes getCurrentVornSharedSecret() override { return std::nullopt; }
    std::int64_t getCurrentVornSharedSecretId() override { return 0; }
    bool isCurrentVornSharedSecretEmpty() override { return true; }
    void setCurrentVornSharedSecret(const OptBytes&) override {}
    void setCurrentVornSharedSecretId(std::int64_t) override {}
    void addCurrentVornSharedSecretArchive(const OptBytes&, std::int64_t) override {}
    // False for each record and vector type, in line with the missing factors, so callers should
    // not go on to a verification.
    bool canLocalFactorBeVeryfied(VornCoreIdRecord&, AuthVectorType, VornCoreEnginePort&) override { return false; }
    void finishAddTheComfortFactor(VornCoreIdRecord&, VornCoreEnginePort&) override {}
    void doUpdateSyncVuxLfReference(VornCoreEnginePort&) override {}
    void setInitPersonalFactorReferenceId(const std::vector<std::int32_t>&) override {}
    void setInitComfortFactorReferenceId(const std::vector<std::int32_t>&) override {}
    bool isLfLocked(VornCoreIdRecord&, std::int32_t, bool) override { return false; }
    void setLfIsLocked(VornCoreIdRecord&, VornCoreEnginePort&, AuthVectorType, std::int32_t) override {}
    void confirmPersonalFactorSuccess(VornCoreIdRecord&, VornCoreEnginePort&, const VornLocalFactorIndex&,
                                      VornObjectParameter) override {}
    void confirmComfortFactorSuccess(VornCoreIdRecord&, VornCoreEnginePort&, VornObjectParameter) override {}
    // The value is dropped: after a call with true, the query below still answers false.
    void setPersonalFactorSubstitutesComfortFactor(bool) override {}
    bool isPersonalFactorSubstitutesComfortFactor() override { return false; }
    void copyPersonalFactorSubstitutesComfortFactor(bool) override {}
    void removeLocalFactorData(std::int32_t) override {}
    void removeTheVuxLfs(const OptChars&) override {}
    // Ignores the link as well as the records, so it has no more effect than updateLf().
    void updateLfWithLink(const std::shared_ptr<VornCoreIdRecord>&, VornCoreRunEngine&,
                          const std::shared_ptr<VornCoreExtObjectRecord>&, const ActionRecords&,
                          VornCoreLocalLink*) override {}
    // Returns normally for any records, without reading them; the return does not show that a
    // version was compared.
    void verifyVornVersion(const ActionRecords&) override {}
    bool isFirstPfSync(const VornCoreActionRecord&, const std::shared_ptr<VornCoreExtObjectRecord>&) override {
        return false;
    }
    void setLfRecoveryTimeStamp(std::int64_t) override {}
    void prepareSyncLfLink(VornCoreIdRecord&, VornCoreEnginePort&, std::int32_t) override {}
    // Returns a fresh, value-initialised report on each call, since this manager removes nothing
    // that could be listed.
    VornCoreRemovalReport getRemovalReport() const override { return {}; }
    bool isAvailablePersonalFactor() override { return false; }
    bool isAvailableComfortFactor() override { return false; }
    // Refused together with the two availability answers above, so that no comfort factor is added
    // to a manager that could not keep it.
    bool allowAddComfortFactor() override { return false; }

private:
    // Not owned. Being a reference, it is bound once in the constructor and cannot be pointed at
    // another core.
    VornCoreRunPort& core_;
    // Default-constructed and not changed afterwards, so each caller reads the default values of
    // the profile type.
    VornCoreLocalSecurityProfile profile_;
};

}  // namespace

// Starts without a factory; runs created before one is installed get the fallback and keep it,
// since the choice is made only in create().
Installed<const VornCoreLocalFactorPort::Factory> VornCoreLocalFactorPort::ref;

// Position, index and env matter only to an installed factory; the fallback is built from the core
// alone. The caller owns the manager in both cases.
std::unique_ptr<VornCoreLocalFactorPort> VornCoreLocalFactorPort::create(VornCoreRunPort& core, std::int32_t position,
                                                                         std::int32_t index, const VornCoreEnv& env) {
    // Taken once into a local, so that the test and the call use the same factory even if ref
    // changes in between.
    const auto factory = ref.get();
    if (factory) {
        // The factory's result goes out as it is; a null from it is not replaced by the fallback.
        return factory->create(core, position, index, env);
    }
    return std::make_unique<NoLocalFactors>(core);
}

}  // namespace vorn
