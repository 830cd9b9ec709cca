#pragma once

#include <memory>
#include <vector>

#include "core/VornLocalFactorIndex.h"
#include "vocabulary/VornObjectParameter.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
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
    // The data of a newly created personal factor for the run's output.
    virtual void prepareSyncLfData(VornCoreRunEngine& /*engine*/, VornCoreLocalLink* /*localLink*/) {}

protected:
    VornLocalFactorMain& main_;
};

}  // namespace vorn
