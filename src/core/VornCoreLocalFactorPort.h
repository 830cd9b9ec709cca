#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "vocabulary/Bytes.h"
#include "vocabulary/AuthVectorType.h"
#include "vocabulary/Installed.h"
#include "vocabulary/ReplicaType.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreEnv;
class VornCoreExtObjectRecord;
class VornCoreIdRecord;
class VornCoreLocalLink;
class VornCoreLocalSecurityProfile;
class VornCoreMemory;
class VornCoreRunEngine;
class VornCoreRunPort;

// The local-factor manager of one run as the identity core, the run driver
// and the public entry reach it. The local-factor layer installs its factory
// in `ref`. Without one, runs get a manager that knows no factor, home server
// or replica: updates do nothing, queries answer no, and factor operations
// raise the unsupported-feature error (which the public entry reports as
// VORN_RC_KO).
class VornCoreLocalFactorPort {
public:
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    virtual ~VornCoreLocalFactorPort() = default;
    virtual void removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool temporary) = 0;
    virtual VornCoreMemory& getCoreMemory() = 0;
    virtual const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const = 0;

    // --- what the run driver calls
    // The final update for the identity record a run processed, at its normal end.
    virtual void finalLfUpdate(const std::shared_ptr<VornCoreIdRecord>& /*record*/) {}
    // Applies the local-factor synchronisation records among the received actions.
    virtual void updateLf(const std::shared_ptr<VornCoreIdRecord>& /*record*/, VornCoreRunEngine& /*engine*/,
                          const std::shared_ptr<VornCoreExtObjectRecord>& /*objectRecord*/,
                          const ActionRecords& /*actionInputRecords*/) {}
    virtual std::optional<std::string> getMyHomeVuxGuiUrl() { return std::nullopt; }
    virtual OptChars getReplicaVuxSpid() { return std::nullopt; }
    virtual bool isPfMultiuse() { return false; }
    // A pending local-factor confirmation to hand to a secondary server, or none.
    virtual std::shared_ptr<VornCoreActionRecord> getLfConfirmation() { return nullptr; }
    virtual bool isReplicaFactor(const std::shared_ptr<VornCoreIdRecord>& /*record*/) { return false; }
    virtual bool isMyHomeVux(const std::optional<std::string>& /*url*/) { return false; }

    // --- what the protocol engine calls
    virtual bool isHomeVux() { return false; }
    virtual void setNewMyHomeVuxGuiUrl(const std::optional<std::string>& /*url*/) {}
    // Clears the home server and revokes every replica factor.
    virtual void resetMyHomeVux() {}
    virtual void resetVornSharedSecret() {}
    // A shared secret of its own is set.
    virtual bool isVornEncryption() { return false; }
    virtual ReplicaType getReplicaType() { return ReplicaType::REPLICA_TYPE_UNKNOWN; }
    // The user's personal factor already holds this provider.
    virtual bool isPersonalFactor(const OptChars& /*spId*/) { return false; }
    // The replica factor's provider record for a provider: its reference id,
    // the id of a revoked factor (each INT_MIN when absent) and the reference
    // value. None when there is no replica factor or no record for the provider.
    struct ReplicaReference {
        std::int32_t referenceId;
        std::int32_t revokedId;
        OptBytes value;
    };
    virtual std::optional<ReplicaReference> getReplicaReference(const OptChars& /*spId*/) { return std::nullopt; }
    // Appends a vector of that type, value and secondary index to the engine's input vectors.
    virtual void prepareLfVerification(VornCoreRunEngine& /*engine*/, AuthVectorType /*type*/,
                                       const OptBytes& /*value*/, std::int32_t /*index*/) {}
    // Prepares the next replica-factor reference for the record's provider.
    virtual void doRfReferenceChange(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}
    virtual void confirmRfChangeSuccess(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/) {}
    virtual void createReplicaFactor(VornCoreIdRecord& /*record*/, VornCoreRunEngine& /*engine*/, bool /*reinit*/) {}
    // Removes the provider from every local-factor record.
    virtual void removeServiceProvider(VornCoreIdRecord& /*record*/) {}
    // The local-factor data of a synchronisation record, before the objects write theirs.
    virtual void prepareSyncLfData(VornCoreRunEngine& /*engine*/, VornCoreLocalLink* /*localLink*/) {}

    // --- what the public entry calls; each saves the store itself
    virtual VornReturnCode changePersonalFactor();
    virtual VornReturnCode recoverPersonalFactor();
    // VORN_RC_NTD when there is no identity for the provider.
    virtual VornReturnCode removeTheVux(const OptChars& spId);
    virtual VornReturnCode addComfortFactor(VornCoreRunPort& core);
    virtual VornReturnCode removeComfortFactor(VornCoreRunPort& core);
    virtual bool isAvailablePersonalFactor() { return false; }
    virtual bool isAvailableComfortFactor() { return false; }
    virtual bool allowAddComfortFactor() { return false; }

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
