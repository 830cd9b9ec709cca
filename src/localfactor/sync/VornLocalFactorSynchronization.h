#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/factors/VornLocalFactorIndex.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreIdRecord;
class VornCoreLocalLink;
class VornCoreRunEngine;
class VornLocalFactorMain;
class VornLocalFactorProviderRecord;

// The synchronisation worker of a manager: writes the records that carry
// local-factor changes to the user's other servers and installations, sends
// them to the replica server in a nested run, and encrypts their secret
// values under the user's shared secret.
//
// Records of one writing call share one time stamp (read once, before the
// first record). A failure while a record is built ends the call with its
// error and sends nothing of the call.
class VornLocalFactorSynchronization {
public:
    using Servers = std::vector<std::shared_ptr<VornLocalFactorProviderRecord>>;
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    explicit VornLocalFactorSynchronization(VornLocalFactorMain& main) : main_(main) {}
    virtual ~VornLocalFactorSynchronization() = default;
    VornLocalFactorSynchronization(const VornLocalFactorSynchronization&) = delete;
    VornLocalFactorSynchronization& operator=(const VornLocalFactorSynchronization&) = delete;

    // --- the shared secret on the writing side
    // A value encrypted under the current shared secret for that server and
    // time ("unsupported feature" without a secret); none for none.
    virtual OptBytes doVornEncryption(const OptBytes& data, const OptChars& spid, std::int64_t timeStamp);
    // The shared secret protected for the local link under a key derived from
    // the link secret. Never in the clear: without a link or a link secret the
    // cryptographic error is raised.
    virtual OptBytes doVornPrimaryEncryption(const OptBytes& secret, VornCoreLocalLink* link);
    // Adds the shared secret (or "VornSecret##No") to a record the link builds.
    virtual void doBackwardVornSharedSecretSync(VornCoreActionRecord& record, VornCoreLocalLink& link);

    // --- the change writers
    // Delivers the records to each listed server whose identity is on, one
    // nested exchange each (`withCaller`: the manager's run is the caller):
    // VORN_RC_OK when every one answered OK (or NTD), else the first other
    // status; VORN_RC_SCE kept unless an earlier server answered OK.
    virtual VornReturnCode doBroadcastToAll(const Servers& servers, const ActionRecords& actions, bool withCaller);
    // A new or renewed reference (factor and provider position) for the
    // replica server; VORN_RC_NTD without a shared secret, for another role
    // and for biometric factors.
    virtual VornReturnCode doSynchronizeNewLf(std::int32_t lfIndex, std::int32_t providerIndex,
                                              const VornLocalFactorIndex& result, VornCoreRunEngine& engine,
                                              VornObjectParameter role);
    // The changed factor, one record per server; VORN_RC_NTD without a shared secret.
    virtual VornReturnCode doSynchronizeChangedLf(std::int32_t lfIndex);
    // The factor's new reference at the server.
    virtual VornReturnCode doSynchronizeNewReferenceLf(std::int32_t lfIndex, const OptChars& spid,
                                                       VornCoreRunEngine& engine, VornObjectParameter role);
    // The merge records of the incoming personal factor kept in place of the
    // current one (positions before the merge) into the prepared list; a
    // value given stands for the local link.
    virtual void prepareSyncMergedLf(std::int32_t kept, std::int32_t merged, VornCoreIdRecord& record,
                                     VornCoreRunEngine& engine, const OptBytes& value);
    // Sends the prepared list; VORN_RC_NTD when it is empty. The list stays.
    virtual VornReturnCode doPreparedSyncLf(VornCoreRunEngine& engine);
    ActionRecords& getLfSync() { return lfSync_; }
    // The sending step: one nested run to the replica server (VORN_RC_OK
    // without one), one resend when the first reply is empty and not UU.
    // `creation` is the nested exchange's creation flag.
    virtual VornReturnCode doSynchronizeReplica(const ActionRecords& batch, bool creation,
                                                VornCoreRunEngine* callerEngine);
    VornReturnCode doSynchronizeReplica(const ActionRecords& batch, bool creation, VornCoreRunEngine& engine) {
        return doSynchronizeReplica(batch, creation, &engine);
    }

    // --- the replica writers
    // The full data set into the run's output ("unsupported feature" without a shared secret).
    virtual void prepareSyncLfData(VornCoreRunEngine& engine, VornCoreLocalLink* localLink);
    // One link record of the identity's management object at `position` into the run's output.
    virtual void prepareSyncLfLink(const VornCoreIdRecord* identity, VornCoreRunEngine& engine,
                                   std::int32_t position);
    // The deletion record after a merge on the replica side, into the prepared list.
    virtual void prepareSyncReplicaDeletedLf(std::int32_t kept, std::int32_t deleted, VornCoreIdRecord& record,
                                             VornCoreRunEngine& engine, const OptBytes& value);
    // Appends the replica-factor records of the method for the server; returns the batch.
    virtual ActionRecords& doPrepareSynchronizeRf(ActionRecords& batch, const OptChars& spid,
                                                  VornCoreRunEngine& engine, VornObjectMethod method, bool skipOwn);
    // Completes or writes the replica-factor acknowledgement in the run's output.
    virtual void doConfirmReplicaSynchronizeRf(VornCoreRunEngine& engine);
    // The final replica-factor records for the other servers into the prepared
    // list; nothing without a replica factor.
    virtual void doPrepareFinalRfSynchronization(const OptChars& spid, VornCoreRunEngine& engine);

protected:
    void doPrepareSynchronizeOneVux(ActionRecords& batch, std::int32_t lfIndex, std::int32_t spIndex,
                                    const VornLocalFactorIndex& factor, VornCoreRunEngine& engine);
    std::int64_t now() const;

    VornLocalFactorMain& main_;
    ActionRecords lfSync_;
};

}  // namespace vorn
