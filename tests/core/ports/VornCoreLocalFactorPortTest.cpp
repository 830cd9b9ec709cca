#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RunFakes.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreLocalLink.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn::test {
namespace {

// A manager that names only what every manager must have: whatever else a run
// asks of it was forgotten.
class ForgetfulManager : public VornCoreLocalFactorPort {
public:
    explicit ForgetfulManager(VornCoreRunPort& core) : core_(core) {}
    void removeMyReplicaFactor(const OptChars&, const OptBytes&, bool) override {}
    VornCoreMemory& getCoreMemory() override { return core_.getMemory(); }
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override { return profile_; }

private:
    VornCoreRunPort& core_;
    VornCoreLocalSecurityProfile profile_;
};

// The engine services and the link a manager is handed; no default reads them.
class BareEnginePort : public VornCoreEnginePort {
public:
    VornCoreMemory& getCoreMemory() override { throw std::logic_error("unused"); }
    std::int32_t getIndex() const override { return 0; }
};

class IdleLink : public VornCoreLocalLink {
public:
    VornObjectParameter getAction() const override { return VornObjectParameter::VOMP_NONE; }
};

class LocalFactorPortTest : public RunFixture {
protected:
    using Port = VornCoreLocalFactorPort;
    using Call = std::function<void(Port&)>;
    struct Row {
        const char* name;
        Call call;
    };

    // One row for each function of the port that a manager may leave out:
    // updates, queries, the link's steps and the public entry's operations.
    std::vector<Row> calls() {
        return {
            {"finalLfUpdate", [this](Port& m) { m.finalLfUpdate(shared); }},
            {"updateLf", [this](Port& m) { m.updateLf(shared, engine(), nullptr, {}); }},
            {"getMyHomeVuxGuiUrl", [this](Port& m) { m.getMyHomeVuxGuiUrl(); }},
            {"getReplicaVuxSpid", [this](Port& m) { m.getReplicaVuxSpid(); }},
            {"isPfMultiuse", [this](Port& m) { m.isPfMultiuse(); }},
            {"getLfConfirmation", [this](Port& m) { m.getLfConfirmation(); }},
            {"isReplicaFactor", [this](Port& m) { m.isReplicaFactor(shared); }},
            {"isMyHomeVux", [this](Port& m) { m.isMyHomeVux(url); }},
            {"isHomeVux", [this](Port& m) { m.isHomeVux(); }},
            {"setNewMyHomeVuxGuiUrl", [this](Port& m) { m.setNewMyHomeVuxGuiUrl(url); }},
            {"resetMyHomeVux", [this](Port& m) { m.resetMyHomeVux(); }},
            {"resetVornSharedSecret", [this](Port& m) { m.resetVornSharedSecret(); }},
            {"isVornEncryption", [this](Port& m) { m.isVornEncryption(); }},
            {"getReplicaType", [this](Port& m) { m.getReplicaType(); }},
            {"isPersonalFactor", [this](Port& m) { m.isPersonalFactor(spid); }},
            {"isPersonalFactorOnlyAt", [this](Port& m) { m.isPersonalFactorOnlyAt(spid); }},
            {"getReplicaReference", [this](Port& m) { m.getReplicaReference(spid); }},
            {"prepareLfVerification", [this](Port& m) { m.prepareLfVerification(engine(), item, bytes, 0); }},
            {"doRfReferenceChange", [this](Port& m) { m.doRfReferenceChange(record, engine()); }},
            {"confirmRfChangeSuccess", [this](Port& m) { m.confirmRfChangeSuccess(record, engine()); }},
            {"createReplicaFactor of a re-init", [this](Port& m) { m.createReplicaFactor(record, engine(), true); }},
            {"createReplicaFactor", [this](Port& m) { m.createReplicaFactor(record, engine(), false); }},
            {"removeServiceProvider", [this](Port& m) { m.removeServiceProvider(record); }},
            {"clearCurrentVornSharedSecretArchive", [this](Port& m) { m.clearCurrentVornSharedSecretArchive(); }},
            {"removeRF", [this](Port& m) { m.removeRF(spid); }},
            {"setCurrentDummyVornSharedSecret", [this](Port& m) { m.setCurrentDummyVornSharedSecret(); }},
            {"resetLocalReplica", [this](Port& m) { m.resetLocalReplica(); }},
            {"clearReplicaVuxSpid", [this](Port& m) { m.clearReplicaVuxSpid(); }},
            {"syncStore", [this](Port& m) { m.syncStore(); }},
            {"prepareSyncLfData", [this](Port& m) { m.prepareSyncLfData(engine(), &link); }},
            {"hasPersonalFactor", [this](Port& m) { m.hasPersonalFactor(); }},
            {"getPersonalFactorIndex", [this](Port& m) { m.getPersonalFactorIndex(); }},
            {"getComfortFactorIndex", [this](Port& m) { m.getComfortFactorIndex(); }},
            {"getLocalFactorIndexByMethod", [this](Port& m) { m.getLocalFactorIndexByMethod(none, spid); }},
            {"getLocalFactorIndexByAuthVector", [this](Port& m) { m.getLocalFactorIndexByAuthVector(item, spid); }},
            {"getLocalFactorBufferTime", [this](Port& m) { m.getLocalFactorBufferTime(0); }},
            {"getReferenceId", [this](Port& m) { m.getReferenceId(0, spid, true); }},
            {"cleanLocalFactorBufferMultiuse", [this](Port& m) { m.cleanLocalFactorBufferMultiuse(); }},
            {"setLocalFactorBufferMultiuse", [this](Port& m) { m.setLocalFactorBufferMultiuse(0); }},
            {"resetLocalFactorBufferMultiuse", [this](Port& m) { m.resetLocalFactorBufferMultiuse(0); }},
            {"isLfLockedDual", [this](Port& m) { m.isLfLockedDual(spid, spid, 0); }},
            {"displayLfIsLocked", [this](Port& m) { m.displayLfIsLocked(spid, spid, 0); }},
            {"mergeTimeLock", [this](Port& m) { ForgetfulManager other(core()); m.mergeTimeLock(other); }},
            {"setLfRevocation", [this](Port& m) { m.setLfRevocation(true); }},
            {"isLfRevocation", [this](Port& m) { m.isLfRevocation(); }},
            {"setLfRevocationTimeStamp", [this](Port& m) { m.setLfRevocationTimeStamp(); }},
            {"setPrimaryLfRevocation", [this](Port& m) { m.setPrimaryLfRevocation(true); }},
            {"isPrimaryLfRevocation", [this](Port& m) { m.isPrimaryLfRevocation(); }},
            {"getCurrentLfRecordCount", [this](Port& m) { m.getCurrentLfRecordCount(); }},
            {"getNewReferenceTimeStamps", [this](Port& m) { m.getNewReferenceTimeStamps(); }},
            {"hasSpRecord", [this](Port& m) { m.hasSpRecord(VornLocalFactorIndex{}, spid, item); }},
            {"findRecord", [this](Port& m) { m.findRecord(spid); }},
            {"getAlternativeLf", [this](Port& m) { m.getAlternativeLf(0); }},
            {"getProviderReference", [this](Port& m) { m.getProviderReference(0, spid); }},
            {"getLfId", [this](Port& m) { m.getLfId(0); }},
            {"getMyHomeVuxSpid", [this](Port& m) { m.getMyHomeVuxSpid(); }},
            {"getMyHomeVuxR3Url", [this](Port& m) { m.getMyHomeVuxR3Url(); }},
            {"isHomeVuxReplica", [this](Port& m) { m.isHomeVuxReplica(); }},
            {"setMyHomeVux", [this](Port& m) { m.setMyHomeVux(spid, url); }},
            {"settleMyHomeVux", [this](Port& m) { m.settleMyHomeVux(record, port); }},
            {"setReplicaHomeVux", [this](Port& m) { m.setReplicaHomeVux(record, port); }},
            {"setReplicaVuxSpid", [this](Port& m) { m.setReplicaVuxSpid(spid, ReplicaType::REPLICA_TYPE_UNKNOWN); }},
            {"isOtherReplicaVuxSpid", [this](Port& m) { m.isOtherReplicaVuxSpid(spid); }},
            {"setMeetingRoomId", [this](Port& m) { m.setMeetingRoomId(bytes); }},
            {"initHomeVuxParams", [this](Port& m) { m.initHomeVuxParams(); }},
            {"initHomeVuxParams of a record", [this](Port& m) { m.initHomeVuxParams(record); }},
            {"setReplicaHomeVuxParams", [this](Port& m) { m.setReplicaHomeVuxParams(port); }},
            {"changeMyHomeVux", [this](Port& m) { m.changeMyHomeVux(&record, spid, url, url); }},
            {"setForcedReplicaLf", [this](Port& m) { m.setForcedReplicaLf(true); }},
            {"setReplicaSharedSecretSync", [this](Port& m) { m.setReplicaSharedSecretSync(true); }},
            {"initVornEncryption", [this](Port& m) { m.initVornEncryption(); }},
            {"doBackwardVornSharedSecretSync",
             [this](Port& m) { m.doBackwardVornSharedSecretSync(action, link, spid); }},
            {"doVornPrimaryDecryption", [this](Port& m) { m.doVornPrimaryDecryption(bytes, link); }},
            {"confirmLfVerificationSuccess", [this](Port& m) { m.confirmLfVerificationSuccess(); }},
            {"beginReplicaLfVerification", [this](Port& m) { m.beginReplicaLfVerification(record, port, true, none); }},
            {"readReplicaLfVerdicts", [this](Port& m) { m.readReplicaLfVerdicts(record, port, none); }},
            {"checkRfAck", [this](Port& m) { m.checkRfAck(port); }},
            {"checkRfSync", [this](Port& m) { m.checkRfSync(port); }},
            {"doPrepareSynchronizeRf", [this](Port& m) { m.doPrepareSynchronizeRf({}, spid, port, method, true); }},
            {"recallLocalFactor", [this](Port& m) { m.recallLocalFactor(url); }},
            {"recallReplicaFactor", [this](Port& m) { m.recallReplicaFactor(); }},
            {"putBackReplacedFactor", [this](Port& m) { m.putBackReplacedFactor(); }},
            {"forgetReplacedFactor", [this](Port& m) { m.forgetReplacedFactor(); }},
            {"confirmReplicaFactor", [this](Port& m) { m.confirmReplicaFactor(); }},
            {"cleanTmpReplicaFactor", [this](Port& m) { m.cleanTmpReplicaFactor(); }},
            {"isNewRf", [this](Port& m) { m.isNewRf(); }},
            {"isLfSync", [this](Port& m) { m.isLfSync(); }},
            {"doPrepareFinalRfSynchronization", [this](Port& m) { m.doPrepareFinalRfSynchronization(spid, port); }},
            {"doPreparedSyncLf", [this](Port& m) { m.doPreparedSyncLf(port); }},
            {"getLfSync", [this](Port& m) { m.getLfSync(); }},
            {"isSecondaryLfInit", [this](Port& m) { m.isSecondaryLfInit(); }},
            {"setRfAckBuffer", [this](Port& m) { m.setRfAckBuffer(port); }},
            {"addFromRfAckBuffer", [this](Port& m) { m.addFromRfAckBuffer(port); }},
            {"getPrimaryBioLfVerification", [this](Port& m) { m.getPrimaryBioLfVerification(); }},
            {"getCurrentVornSharedSecret", [this](Port& m) { m.getCurrentVornSharedSecret(); }},
            {"getCurrentVornSharedSecretId", [this](Port& m) { m.getCurrentVornSharedSecretId(); }},
            {"isCurrentVornSharedSecretEmpty", [this](Port& m) { m.isCurrentVornSharedSecretEmpty(); }},
            {"setCurrentVornSharedSecret", [this](Port& m) { m.setCurrentVornSharedSecret(bytes); }},
            {"setCurrentVornSharedSecretId", [this](Port& m) { m.setCurrentVornSharedSecretId(0); }},
            {"addCurrentVornSharedSecretArchive", [this](Port& m) { m.addCurrentVornSharedSecretArchive(bytes, 0); }},
            {"verifyLocalFactor", [this](Port& m) { m.verifyLocalFactor(record, port, none, true, true); }},
            {"createLocalFactor", [this](Port& m) { m.createLocalFactor(record, port, 0, none, item, none); }},
            {"createLocalFactorHome", [this](Port& m) { m.createLocalFactorHome(record, port, item); }},
            {"canLocalFactorBeVeryfied", [this](Port& m) { m.canLocalFactorBeVeryfied(record, item, port); }},
            {"finishAddTheComfortFactor", [this](Port& m) { m.finishAddTheComfortFactor(record, port); }},
            {"doUpdateSyncVuxLfReference", [this](Port& m) { m.doUpdateSyncVuxLfReference(port); }},
            {"setInitPersonalFactorReferenceId", [this](Port& m) { m.setInitPersonalFactorReferenceId({}); }},
            {"setInitComfortFactorReferenceId", [this](Port& m) { m.setInitComfortFactorReferenceId({}); }},
            {"isLfLocked", [this](Port& m) { m.isLfLocked(record, 0, true); }},
            {"setLfIsLocked", [this](Port& m) { m.setLfIsLocked(record, port, item, 0); }},
            {"confirmPersonalFactorSuccess",
             [this](Port& m) { m.confirmPersonalFactorSuccess(record, port, VornLocalFactorIndex{}, none); }},
            {"confirmComfortFactorSuccess", [this](Port& m) { m.confirmComfortFactorSuccess(record, port, none); }},
            {"setPersonalFactorSubstitutesComfortFactor",
             [this](Port& m) { m.setPersonalFactorSubstitutesComfortFactor(true); }},
            {"isPersonalFactorSubstitutesComfortFactor",
             [this](Port& m) { m.isPersonalFactorSubstitutesComfortFactor(); }},
            {"copyPersonalFactorSubstitutesComfortFactor",
             [this](Port& m) { m.copyPersonalFactorSubstitutesComfortFactor(true); }},
            {"getPersonalFactorSecret", [this](Port& m) { m.getPersonalFactorSecret(0, 0); }},
            {"askVuxLF", [this](Port& m) { m.askVuxLF(0, 0, bytes, {}, core(), port, spid); }},
            {"doRecoverPersonalFactor", [this](Port& m) { m.doRecoverPersonalFactor(true, {}); }},
            {"removeLocalFactorData", [this](Port& m) { m.removeLocalFactorData(0); }},
            {"removeTheVuxLfs", [this](Port& m) { m.removeTheVuxLfs(spid); }},
            {"updateLfWithLink", [this](Port& m) { m.updateLfWithLink(shared, engine(), nullptr, {}, &link); }},
            {"verifyVornVersion", [this](Port& m) { m.verifyVornVersion({}); }},
            {"isFirstPfSync", [this](Port& m) { m.isFirstPfSync(action, nullptr); }},
            {"setLfRecoveryTimeStamp", [this](Port& m) { m.setLfRecoveryTimeStamp(0); }},
            {"doVornEncryption", [this](Port& m) { m.doVornEncryption(bytes, bytes, 0); }},
            {"doVornDecryption", [this](Port& m) { m.doVornDecryption(bytes, bytes, 0, 0); }},
            {"prepareSyncLfLink", [this](Port& m) { m.prepareSyncLfLink(record, port, 0); }},
            {"doSynchronizeReplica", [this](Port& m) { m.doSynchronizeReplica({}, true, port); }},
            {"changePersonalFactor", [this](Port& m) { m.changePersonalFactor(); }},
            {"recoverPersonalFactor", [this](Port& m) { m.recoverPersonalFactor(); }},
            {"removeTheVux", [this](Port& m) { m.removeTheVux(spid); }},
            {"forgetTheVux", [this](Port& m) { m.forgetTheVux(spid); }},
            {"getRemovalReport", [this](Port& m) { m.getRemovalReport(); }},
            {"addComfortFactor", [this](Port& m) { m.addComfortFactor(core()); }},
            {"removeComfortFactor", [this](Port& m) { m.removeComfortFactor(core()); }},
            {"isAvailablePersonalFactor", [this](Port& m) { m.isAvailablePersonalFactor(); }},
            {"isAvailableComfortFactor", [this](Port& m) { m.isAvailableComfortFactor(); }},
            {"allowAddComfortFactor", [this](Port& m) { m.allowAddComfortFactor(); }},
        };
    }

    VornCoreIdRecord record;
    std::shared_ptr<VornCoreIdRecord> shared = std::make_shared<VornCoreIdRecord>();
    VornCoreActionRecord action;
    BareEnginePort port;
    IdleLink link;
    const OptChars spid = VornCoreChars::fromUtf8("sp.test");
    const OptBytes bytes = Bytes{1, 2, 3};
    const std::optional<std::string> url = std::string("https://home.test/gui");
    const AuthVectorType item = AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR;
    const VornObjectParameter none = VornObjectParameter::VOMP_NONE;
    const VornObjectMethod method = VornObjectMethod::VOM_INIT;
};

TEST_F(LocalFactorPortTest, AFunctionAManagerDoesNotOverrideRaisesTheUnsupportedFeature) {
    ForgetfulManager manager(core());
    for (const auto& row : calls()) {
        SCOPED_TRACE(row.name);
        try {
            row.call(manager);
            ADD_FAILURE() << "the forgotten function did nothing";
        } catch (const UnsupportedOperationException& error) {
            EXPECT_TRUE(error.hasMessage(CoreErrors::UNSUPPORTED_FEATURE));
        }
    }
}

TEST_F(LocalFactorPortTest, WithoutALocalFactorLayerUpdatesDoNothingAndFactorOperationsAreRefused) {
    VornCoreLocalFactorPort::ref.set(nullptr);
    const auto manager = VornCoreLocalFactorPort::create(core(), -1, 0, VornCoreEnv(store, io));
    // What needs a factor, a shared secret or the user's servers.
    const std::vector<std::string> refused = {
        "changeMyHomeVux", "initVornEncryption", "doBackwardVornSharedSecretSync", "doVornPrimaryDecryption",
        "beginReplicaLfVerification", "readReplicaLfVerdicts", "verifyLocalFactor", "createLocalFactor",
        "createLocalFactorHome", "getPersonalFactorSecret", "askVuxLF", "doRecoverPersonalFactor", "doVornEncryption",
        "doVornDecryption", "doSynchronizeReplica", "changePersonalFactor", "recoverPersonalFactor", "removeTheVux",
        "forgetTheVux", "addComfortFactor", "removeComfortFactor"};
    for (const auto& row : calls()) {
        SCOPED_TRACE(row.name);
        const bool refuses = std::find(refused.begin(), refused.end(), row.name) != refused.end();
        if (refuses) {
            EXPECT_THROW(row.call(*manager), UnsupportedOperationException);
        } else {
            EXPECT_NO_THROW(row.call(*manager));
        }
    }
    EXPECT_FALSE(manager->isHomeVux());
    EXPECT_FALSE(manager->getReplicaReference(VornCoreChars::fromUtf8("sp.test")).has_value());
    EXPECT_EQ(manager->getLfSync(), nullptr);
    EXPECT_FALSE(manager->isAvailablePersonalFactor());
}

}  // namespace
}  // namespace vorn::test
