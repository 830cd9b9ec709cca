#pragma once

#include <cstdint>

#include "vocabulary/localfactor/LocalFactorStatus.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreIdRecord;
class VornCoreRunEngine;
class VornLocalFactorMain;

// The replica worker of a manager: what the local link between two
// installations needs of the factors at the link's server, and the removal
// of a server from every factor.
class VornLocalFactorReplica {
public:
    explicit VornLocalFactorReplica(VornLocalFactorMain& main) : main_(main) {}
    virtual ~VornLocalFactorReplica() = default;
    VornLocalFactorReplica(const VornLocalFactorReplica&) = delete;
    VornLocalFactorReplica& operator=(const VornLocalFactorReplica&) = delete;

    // Drops the record's server from every factor but the replica factor; a
    // factor left without a server goes (with the comfort factor linked after
    // it). VORN_RC_NTD without factors.
    virtual VornReturnCode removeServiceProvider(VornCoreIdRecord& record);
    // Whether a factor's reference for the record's server is the one the
    // latest personal-factor initialisation named.
    virtual bool isReplicaLocalFactor(const VornCoreIdRecord& record);
    // The picture keyboard always; a comfort technology when the device offers
    // it (a Bluetooth device only when the user has one and it is in reach).
    virtual bool isLfTechnologySupported(LocalFactorTechnology technology);
    // The statuses the server reported for the factors at it; each OK is confirmed.
    virtual VornReturnCode readReplicaLfVerdicts(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                     VornObjectParameter linkAction);
    virtual void confirmLfVerificationSuccess();
    // Where the personal factor stands for the record's server.
    virtual LocalFactorStatus getLocalFactorStatus(VornCoreIdRecord& record, VornCoreRunEngine& engine);
    // The link's first factor step on either side: DLV when a vector went to
    // the server, else the code for it (LLF locked, ULF none, ...).
    virtual VornReturnCode beginReplicaLfVerification(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool primary,
                                                     VornObjectParameter linkAction);
    virtual VornReturnCode verifyLocalFactorOnMyVux(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                    std::int32_t personalIndex);
    virtual VornReturnCode primInitLocalFactorOnMyVux(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                      std::int32_t personalIndex, VornObjectParameter linkAction);
    virtual VornReturnCode secInitLocalFactorOnMyVux(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                     std::int32_t personalIndex, VornObjectParameter linkAction);
    bool isSecondaryLfInit() const { return secondaryLfInit_; }

protected:
    VornReturnCode initLocalFactorOnMyVux(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                          std::int32_t personalIndex, VornObjectParameter linkAction, bool primary);

    VornLocalFactorMain& main_;
    bool secondaryLfInit_ = false;
};

}  // namespace vorn
