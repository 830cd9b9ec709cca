#pragma once

#include <cstdint>
#include <memory>

#include "core/VornCoreChars.h"
#include "vocabulary/Bytes.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {

class VornCoreIdRecord;
class VornCoreRunEngine;
class VornCoreRunPort;
class VornLocalFactorBaseRecord;
class VornLocalFactorMain;

// The lifecycle worker of a manager: verifying, creating and changing the
// user's factors, the comfort factors and the replica factor. What the
// manager itself needs of it is here; the factor operations of the settings
// raise "unsupported feature" until they are built.
class VornLocalFactorControl {
public:
    explicit VornLocalFactorControl(VornLocalFactorMain& main) : main_(main) {}
    virtual ~VornLocalFactorControl() = default;
    VornLocalFactorControl(const VornLocalFactorControl&) = delete;
    VornLocalFactorControl& operator=(const VornLocalFactorControl&) = delete;

    // The user's first factor that is no replica factor, or none.
    virtual std::shared_ptr<VornLocalFactorBaseRecord> getPersonalFactor();
    // Revokes the replica factor's reference at every server, last first.
    virtual void removeAllReplicaFactors();
    // Revokes the replica factor's references at that server, last first;
    // `wipe` drops the revocation too.
    virtual void removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool wipe);
    // Whether the user has a replica factor.
    virtual bool isReplicaFactor();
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

private:
    // Revokes the replica factor's references, last first: at one server, or at all (none).
    void revokeReplicaFactors(const OptChars* spid, const OptBytes& uid, bool wipe);
};

}  // namespace vorn
