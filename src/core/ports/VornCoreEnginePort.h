#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VornCoreChars.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreAuthVector;
class VornCoreAuthVectorResult;
class VornCoreExtObjectPort;
class VornCoreIdRecord;
class VornCoreLocalFactorPort;
class VornCoreLocalLink;
class VornCoreMemory;
class VornCoreRunEngine;
class VornCoreRunPort;
class VornCoreWaitControlRecord;

// The running protocol engine as the identity record, the extension objects
// and the local-factor code use it: the run's state, its action records, the
// wait and the postponed calls. Every engine implements this facet beside
// VornCoreRunEngine. Beyond the first two, the services answer the
// unsupported-feature error unless the engine provides them.
class VornCoreEnginePort {
public:
    virtual ~VornCoreEnginePort() = default;
    virtual VornCoreMemory& getCoreMemory() = 0;
    virtual std::int32_t getIndex() const = 0;

    // The engine services of a run engine; raises the unsupported-feature
    // error for an engine without them.
    static VornCoreEnginePort& of(VornCoreRunEngine& engine);

    // --- the run and its identities
    virtual VornCoreRunPort& getVornCore() const;
    // The provider of the run's server, and of the secondary server during a secondary exchange.
    virtual OptChars getSpid() const;
    virtual void setSpid(const OptChars& spid);
    virtual const OptChars& getSecSpid() const;
    virtual std::shared_ptr<VornCoreIdRecord> getActIdRecord() const;
    virtual std::shared_ptr<VornCoreIdRecord> getActSecIdRecord() const;
    // Position of the extension object being processed.
    virtual std::int32_t getExtObjectIndex() const;
    virtual VornReturnCode getStatusVorn() const;
    virtual void setStatusVorn(VornReturnCode code);
    virtual VornObjectMethod getoMethod() const;
    virtual void setoMethod(VornObjectMethod method);
    virtual EOPTypeName getoType() const;
    virtual void setoType(EOPTypeName type);
    // The user was already asked for consent in this run.
    virtual bool isAsked() const;
    virtual void setAsked();
    virtual bool isEnforcedDelete() const;
    virtual VornCoreLocalFactorPort& getLocalFactorMain();
    virtual VornCoreExtObjectPort& getExtObjects();

    // --- secondary servers and nested runs
    virtual std::vector<CharArray> getSxSpid() const;
    virtual void addSxSpid(const OptChars& spid);
    // The core registered for the rest of the run (kept alive by whoever registered it), or none.
    virtual VornCoreRunPort* getSecondaryVornCore() const;
    virtual void setSecondaryVornCore(VornCoreRunPort* core);
    virtual void setPrimaryVornCore(VornCoreRunPort* core);
    virtual void setReplicaIdentityLinkInit(bool flag);
    virtual void setReplicaDelete(bool flag);
    virtual void setMyRevocation(bool flag);
    virtual void setSecondaryUpdate(bool flag);
    // Copies of the chain values of a server-side secret chain.
    virtual void setValueK(const OptBytes& value);
    virtual void setValuePK(const OptBytes& value);

    // --- action records
    // The first received record, or a fresh empty one that is not listed.
    virtual std::shared_ptr<VornCoreActionRecord> getActionInputRecord() const;
    virtual std::vector<std::shared_ptr<VornCoreActionRecord>> getAllActionInputRecords() const;
    // Appends a record to the run's received records, for the rest of the run to see.
    virtual void addActionInputRecord(std::shared_ptr<VornCoreActionRecord> record);
    // Replaces the current input record (the first received one).
    virtual void setActionInputRecord(std::shared_ptr<VornCoreActionRecord> record);
    virtual const std::vector<std::shared_ptr<VornCoreActionRecord>>& getAllSecActionInputRecords() const;
    // The record that goes to the server: made and listed when there is none.
    virtual VornCoreActionRecord& getActionOutputRecord();
    virtual void setActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record);
    virtual void addActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record);
    virtual void cleanOutputActionRecord();
    virtual void cleanInputAuthVector();
    // An entry that the authentication method answers in the reply.
    virtual void addInputAuthVector(std::shared_ptr<VornCoreAuthVector> entry);
    // Whether a failure of a nested run is reported to this run's server.
    virtual void setPrimaryErrorTransfer(bool flag);

    // --- waiting and postponing
    virtual std::shared_ptr<VornCoreWaitControlRecord> getWaitingControl() const;
    virtual void setWaitingControl(std::shared_ptr<VornCoreWaitControlRecord> record);
    // The pair comes back at the final acknowledgement; each pair is listed once.
    virtual void setAokPostponedExtObject(EOPTypeName type, VornObjectMethod method);
    virtual void resetAokPostponedExtObject(EOPTypeName type, VornObjectMethod method);

    // --- the local link's anti-attack items and verdicts
    // The outgoing and the reference items of a link value; nothing below version 4.
    virtual void prepareLocalLinkAntiAttack(const VornCoreIdRecord* record, const OptBytes& value,
                                            AuthVectorType type, std::int32_t version);
    virtual void prepareLocalLinkAntiAttackReference(const VornCoreIdRecord* record, const OptBytes& value,
                                                     AuthVectorType type, std::int32_t version);
    virtual void removeLocalLinkAntiAttackReference(AuthVectorType type, std::int32_t version);
    // The server's verdict on one item of the reference, or none.
    virtual std::shared_ptr<VornCoreAuthVectorResult> getAuthVectorResultItem(AuthVectorType type) const;
    virtual void setLfReferenceStatus(VornReturnCode code);
    // What the server said of its reference of the user's local factor; unknown when it said nothing.
    virtual VornReturnCode getLfReferenceStatus() const;
    virtual void setReplicaRfSync(bool flag);
    // Applies the objects' synchronisation records of the answer; sends this identity's.
    virtual void doUpdateAllObjects(VornCoreIdRecord& record, VornCoreLocalLink* link, bool primary,
                                    bool updateObjects);
    virtual void doSynchronizeAllObjects(VornCoreIdRecord& record, VornCoreLocalLink* link);

    // --- off-line reference and the user's display
    virtual void confirmOffLineAuthReference(VornCoreIdRecord& record);
    virtual void confirmOffLineAuthReferenceFailure(VornCoreIdRecord& record);
    virtual void setFinalGuiSignals(VornReturnCode code);
};

}  // namespace vorn
