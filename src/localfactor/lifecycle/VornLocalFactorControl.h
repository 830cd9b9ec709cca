#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/factors/VornLocalFactorIndex.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreEnginePort;
class VornCoreIdRecord;
class VornCoreRunEngine;
class VornLocalFactorExchange;
class VornCoreRunPort;
class VornLocalFactorBaseRecord;
class VornLocalFactorMain;
class VornLocalFactorProviderRecord;

// The lifecycle worker of a manager: verifying, creating and changing the
// user's factors, the comfort factors and the replica factor.
//
// A factor's secret is never compared on the device: the stored reference
// of a server opens, under the digest of whatever was entered, to some
// bytes, and those go to the server, which decides. Only a biometric check
// of the device itself decides locally.
class VornLocalFactorControl {
public:
    using Ids = std::vector<std::int32_t>;

    explicit VornLocalFactorControl(VornLocalFactorMain& main) : main_(main) {}
    virtual ~VornLocalFactorControl() = default;
    VornLocalFactorControl(const VornLocalFactorControl&) = delete;
    VornLocalFactorControl& operator=(const VornLocalFactorControl&) = delete;

    // --- verification
    // Hands the opened reference of the factor `method` names to the engine
    // (VORN_RC_UNKNOWN: the server decides), or answers a code for the server:
    // ALF without a factor, LLF when locked, the entry's code when none was
    // given, OK/KO for a biometric check.
    virtual VornReturnCode verifyLocalFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                             VornObjectParameter method, bool skipLockCheck, bool initNewReferences);
    // Whether the factor of the item has a usable reference at the record's server.
    virtual bool canLocalFactorBeVeryfied(VornCoreIdRecord& idRecord, AuthVectorType item, VornCoreEnginePort& engine);
    virtual bool isLfLocked(VornCoreIdRecord& idRecord, std::int32_t lfIndex, bool tolerant);
    // Tells the server that the factor is locked: a vector of the item whose value is "LLF".
    virtual void setLfIsLocked(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, AuthVectorType item,
                               std::int32_t referenceId);
    // The largest id, NOT_FOUND for none.
    static std::int32_t getLastId(const Ids& ids);
    Ids& getInitPersonalFactorReferenceId() { return initPersonalFactorReferenceId_; }
    Ids& getInitComfortFactorReferenceId() { return initComfortFactorReferenceId_; }
    void setInitPersonalFactorReferenceId(const Ids& ids) { initPersonalFactorReferenceId_ = ids; }
    void setInitComfortFactorReferenceId(const Ids& ids) { initComfortFactorReferenceId_ = ids; }
    VornReturnCode getPrimaryBioLfVerification() const { return primaryBioLfVerification_; }
    // Init values a server supplied for new references (kept until the run ends, then wiped).
    void setSyncVuxPersonalFactorReference(const OptBytes& value, const Ids& ids);
    void setSyncVuxComfortFactorReference(const OptBytes& value, const Ids& ids);

    // --- the personal factor at the home server
    // Has the home server make a personal-factor reference through a nested
    // run; an unreachable home server leaves everything as it was.
    virtual void createLocalFactorHome(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, AuthVectorType item);
    // On the nested run's control: a provider record for each personal-factor
    // id the server sent, under the buffered secret, announced to the other
    // servers, with a new off-line reference. VORN_RC_NAU without a buffered
    // secret (nothing stored), VORN_RC_NTD without a personal factor, else VORN_RC_OK.
    virtual VornReturnCode finishAddThePersonalFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    // Takes the init secrets and reference ids a server sent for the personal
    // and comfort factor; a later secret of an item replaces the earlier one, ids add up.
    virtual void doUpdateSyncVuxLfReference(VornCoreEnginePort& engine);
    static bool isIdIncluded(const Ids& ids, std::int32_t id);
    const Ids& getSyncPersonalFactorInitReferenceIds() const { return syncPersonalFactorInitReferenceIds_; }
    const Ids& getSyncComfortFactorInitReferenceIds() const { return syncComfortFactorInitReferenceIds_; }
    bool isSyncVuxPersonalFactorReferenceSet() const { return syncVuxPersonalFactorReferenceSet_; }
    bool isSyncVuxComfortFactorReferenceSet() const { return syncVuxComfortFactorReferenceSet_; }

    // --- change of the personal factor from the settings
    // The new code re-encrypts every reference and off-line reference; a
    // failure anywhere leaves all of them as they were (VORN_RC_ERR).
    virtual VornReturnCode changeTheLocalFactor(const VornLocalFactorExchange& current);

    // --- creation
    // Makes the reference of the record's server: verifies directly where the
    // factor already has one, else takes a new personal factor or proves the
    // existing one through another of the user's servers. The result's status is the outcome.
    virtual VornLocalFactorIndex createLocalFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                   std::int32_t extObjectIndex, VornObjectParameter method,
                                                   AuthVectorType item, VornObjectParameter linkAction);
    // The factor entry for a creation (never none); its outcome is getNewLocalFactorReturnCode().
    virtual std::shared_ptr<VornLocalFactorExchange> getNewLocalFactor(VornCoreEnginePort& engine,
                                                                       VornCoreIdRecord& idRecord, AuthVectorType item);
    VornReturnCode getNewLocalFactorReturnCode() const { return newLocalFactorReturnCode_; }

    // Whether the entry is a comfort factor still to be registered at the
    // record's server; registering it (none of this before comfort factors
    // are added) answers the server's code.
    virtual bool isNewComfortFactor(VornCoreIdRecord& idRecord, std::int32_t lfIndex,
                                    const VornLocalFactorExchange& entry);
    virtual VornReturnCode addTheComfortFactor(VornCoreEnginePort& engine, std::int32_t lfIndex,
                                               const VornLocalFactorExchange& entry);
    // The server answered the registration: the comfort factor's provider record for it.
    virtual void finishAddTheComfortFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    static bool isDualVerificationComfortFactor(const VornLocalFactorExchange& exchange);

    // The user's first factor that is no replica factor, or none.
    virtual std::shared_ptr<VornLocalFactorBaseRecord> getPersonalFactor();
    // Revokes the replica factor's reference at every server, last first.
    virtual void removeAllReplicaFactors();
    // Revokes the replica factor's references at that server, last first;
    // `wipe` drops the revocation too.
    virtual void removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool wipe);
    // Whether the user has a replica factor.
    virtual bool isReplicaFactor();
    // Whether this installation's replica factor is live at the record's server.
    virtual bool isMyReplicaFactor(const VornCoreIdRecord& record);
    // Whether the id a server sends clashes with the live replica factor there
    // (its current or previous revoked id is accepted).
    virtual bool isReplicaFactorSyncConflict(const VornCoreIdRecord& record, std::int32_t id);
    // Creates or renews the replica factor's reference at the record's server.
    virtual void createReplicaFactor(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool reinit);

    // The questions the settings screen asks before it offers an operation.
    virtual bool isAvailablePersonalFactor();
    virtual bool isAvailableComfortFactor();
    virtual bool allowAddComfortFactor();
    virtual VornReturnCode addComfortFactor(VornCoreRunPort& core);
    virtual VornReturnCode removeComfortFactor(VornCoreRunPort& core);
    virtual VornReturnCode changePersonalFactor();
    virtual VornReturnCode recoverPersonalFactor();

protected:
    VornLocalFactorMain& main_;
    VornReturnCode newLocalFactorReturnCode_ = VornReturnCode::VORN_RC_UNKNOWN;
    Ids initPersonalFactorReferenceId_;
    Ids initComfortFactorReferenceId_;
    bool syncVuxPersonalFactorReferenceSet_ = false;
    bool syncVuxComfortFactorReferenceSet_ = false;
    std::optional<SecureBytes> syncVuxPersonalFactorReference_;
    std::optional<SecureBytes> syncVuxComfortFactorReference_;
    Ids syncPersonalFactorInitReferenceIds_;
    Ids syncComfortFactorInitReferenceIds_;
    std::int32_t addedComfortFactorIndex_ = VornLocalFactorIndex::NONE;
    std::shared_ptr<VornLocalFactorExchange> addedComfortFactorExchange_;
    bool addedComfortFactorPending_ = false;
    VornReturnCode primaryBioLfVerification_ = VornReturnCode::VORN_RC_UNKNOWN;

    // The settings' addition once the personal factor is named.
    virtual VornReturnCode addTheComfortFactor(const VornLocalFactorExchange& personal, VornCoreRunPort& core);
    // A possession factor's record with a reference at every reachable server
    // of the personal factor: OK, SCE when no server could be reached, NAU
    // when none took it; nothing is kept without a reference.
    virtual VornReturnCode createComfortFactorReferences(const VornLocalFactorExchange& exchange,
                                                         std::int32_t personalIndex, VornCoreRunPort& core);
    // Revokes the references at every server; the first server failure, or OK.
    virtual VornReturnCode removeComfortFactorReferences(std::int32_t comfortIndex, VornCoreRunPort& core);
    std::shared_ptr<VornLocalFactorProviderRecord> newComfortProvider(
        VornCoreIdRecord& identity, const VornLocalFactorBaseRecord& personal, const VornLocalFactorBaseRecord& comfort,
        LocalFactorTechnology technology, const OptBytes& sessionKey, const OptBytes& secret, std::int32_t referenceId,
        const VornLocalFactorBaseRecord& lockSource);

private:
    // Revokes the replica factor's references, last first: at one server, or at all (none).
    void revokeReplicaFactors(const OptChars* spid, const OptBytes& uid, bool wipe);
};

}  // namespace vorn
