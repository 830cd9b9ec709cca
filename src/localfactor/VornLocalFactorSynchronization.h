#pragma once

#include <memory>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/VornLocalFactorIndex.h"
#include "vocabulary/VornObjectMethod.h"
#include "vocabulary/Bytes.h"
#include "vocabulary/VornObjectParameter.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreIdRecord;
class VornCoreLocalLink;
class VornCoreRunEngine;
class VornLocalFactorMain;
class VornLocalFactorProviderRecord;

// The synchronisation worker of a manager: writes the records that carry
// local-factor changes to the user's other servers and installations. What
// the manager needs of it is here; the broadcast raises "unsupported
// feature" until it is built.
class VornLocalFactorSynchronization {
public:
    using Servers = std::vector<std::shared_ptr<VornLocalFactorProviderRecord>>;
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    explicit VornLocalFactorSynchronization(VornLocalFactorMain& main) : main_(main) {}
    virtual ~VornLocalFactorSynchronization() = default;
    VornLocalFactorSynchronization(const VornLocalFactorSynchronization&) = delete;
    VornLocalFactorSynchronization& operator=(const VornLocalFactorSynchronization&) = delete;

    // Delivers the records to each listed server (spid and URL) whose
    // identity is on, one nested exchange each: VORN_RC_OK when every one
    // answered OK (or NTD), else the first other status; VORN_RC_SCE when a
    // server could not be reached.
    virtual VornReturnCode doBroadcastToAll(const Servers& servers, const ActionRecords& actions, bool flag);
    // Announces a new or renewed reference (factor and provider position) to
    // the user's other servers; nothing without a shared secret.
    virtual void doSynchronizeNewLf(std::int32_t /*lfIndex*/, std::int32_t /*providerIndex*/,
                                    const VornLocalFactorIndex& /*result*/, VornCoreRunEngine& /*engine*/,
                                    VornObjectParameter /*linkAction*/) {}
    // Appends to the batch the replica records of the method for the server;
    // the batch is returned (nothing is appended until the replica records are written).
    virtual ActionRecords& doPrepareSynchronizeRf(ActionRecords& batch, const OptChars& /*spid*/,
                                                  VornCoreRunEngine& /*engine*/, VornObjectMethod /*method*/,
                                                  bool /*skipOwn*/) {
        return batch;
    }
    // Sends the batch to the user's replica installations through nested runs.
    virtual VornReturnCode doSynchronizeReplica(const ActionRecords& /*batch*/, bool /*flag*/,
                                                VornCoreRunEngine& /*engine*/) {
        return VornReturnCode::VORN_RC_OK;
    }
    // Sends the changed factor to the user's servers; VORN_RC_NTD when there is nothing to send.
    virtual VornReturnCode doSynchronizeChangedLf(std::int32_t /*lfIndex*/) { return VornReturnCode::VORN_RC_NTD; }
    // The merge records of the incoming personal factor replacing the current one (positions before the merge).
    virtual void prepareSyncMergedLf(std::int32_t /*incoming*/, std::int32_t /*current*/, VornCoreIdRecord& /*record*/,
                                     VornCoreRunEngine& /*engine*/, const OptBytes& /*value*/) {}
    // The data of a newly created personal factor for the run's output.
    virtual void prepareSyncLfData(VornCoreRunEngine& /*engine*/, VornCoreLocalLink* /*localLink*/) {}

protected:
    VornLocalFactorMain& main_;
};

}  // namespace vorn
