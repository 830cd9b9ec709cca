#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SyncFixture.h"

namespace vorn {
namespace {

using test::ReplicaScript;
using test::SyncTest;
using test::T0;
using Answer = ReplicaScript::Answer;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;
using Tech = LocalFactorTechnology;

class SyncWriterTest : public SyncTest {
public:
    SyncWriterTest() { withSecret(); }
    void replicaAt(const std::string& spid) {
        addIdentity(spid);
        memoryRecord().setReplicaVuxSpid(test::chars(spid));
    }
    static VornLocalFactorSynchronization::ActionRecords one() {
        auto record = VornLocalFactorSyncRecord::newSyncRecord(ObjMethod::VOM_SYNCHRONIZE_RF_ACK, T0);
        return {record};
    }
    std::vector<std::string> sentTo() const {
        std::vector<std::string> spids;
        for (const auto& s : replicas->sent) {
            spids.push_back(s.spid);
        }
        return spids;
    }
};

TEST_F(SyncWriterTest, TheSendingStepResendsOnceAndReadsTheServersStatus) {
    struct Row {
        std::string name;
        std::vector<Answer> answers;
        RetCode result;
        std::size_t sends;
    };
    const std::vector<Row> rows = {
        {"OK", {Answer::OK}, RetCode::VORN_RC_OK, 1},
        {"NTD counts as OK", {Answer::NTD}, RetCode::VORN_RC_OK, 1},
        {"UU without a second attempt", {Answer::UU}, RetCode::VUX_RC_UU, 1},
        {"an empty reply is sent once more", {Answer::EMPTY, Answer::NTD}, RetCode::VORN_RC_OK, 2},
        {"unreachable", {Answer::UNREACHABLE}, RetCode::VORN_RC_SCE, 1},
        {"unreachable on the resend", {Answer::EMPTY, Answer::UNREACHABLE}, RetCode::VORN_RC_SCE, 2},
    };
    replicaAt("sp.r");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        replicas->sent.clear();
        replicas->answers["sp.r"] = {row.answers.begin(), row.answers.end()};
        auto m = syncManager();
        EXPECT_EQ(m->getSynchro().doSynchronizeReplica(one(), false, nullptr), row.result);
        EXPECT_EQ(replicas->sent.size(), row.sends);
        EXPECT_EQ(sentTo(), std::vector<std::string>(row.sends, "sp.r"));
    }
    // Two empty replies: no usable answer.
    replicas->answers["sp.r"] = {Answer::EMPTY, Answer::EMPTY};
    auto m = syncManager();
    EXPECT_THROW(m->getSynchro().doSynchronizeReplica(one(), false, nullptr), UnsupportedOperationException);
    // Another failure of the nested run is no answer either.
    replicas->answers["sp.r"] = {Answer::REFUSED};
    EXPECT_THROW(m->getSynchro().doSynchronizeReplica(one(), false, nullptr), UnsupportedOperationException);
}

TEST_F(SyncWriterTest, WithoutAReplicaServerNothingIsSent) {
    auto m = syncManager();
    EXPECT_EQ(m->getSynchro().doSynchronizeReplica(one(), false, nullptr), RetCode::VORN_RC_OK);
    EXPECT_EQ(replicas->cores, 1);
    EXPECT_TRUE(replicas->sent.empty());
    // An identity that is not on is not used either.
    addIdentity("sp.r")->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    memoryRecord().setReplicaVuxSpid(test::chars("sp.r"));
    EXPECT_EQ(m->getSynchro().doSynchronizeReplica(one(), false, nullptr), RetCode::VORN_RC_OK);
    EXPECT_TRUE(replicas->sent.empty());
}

TEST_F(SyncWriterTest, TheBroadcastKeepsTheFirstSuccessOverALaterFailure) {
    struct Row {
        std::string name;
        std::vector<Answer> answers;
        RetCode result;
    };
    const std::vector<Row> rows = {
        {"OK, unreachable, OK", {Answer::OK, Answer::UNREACHABLE, Answer::OK}, RetCode::VORN_RC_OK},
        {"unreachable, OK, OK", {Answer::UNREACHABLE, Answer::OK, Answer::OK}, RetCode::VORN_RC_SCE},
        {"NTD everywhere", {Answer::NTD, Answer::NTD, Answer::NTD}, RetCode::VORN_RC_OK},
    };
    VornLocalFactorSynchronization::Servers servers;
    for (const std::string spid : {"sp.a", "sp.b", "sp.c"}) {
        addIdentity(spid);
        auto server = std::make_shared<VornLocalFactorProviderRecord>();
        server->setSpid(test::chars(spid));
        servers.push_back(server);
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        replicas->sent.clear();
        for (std::size_t i = 0; i < 3; ++i) {
            replicas->answers[std::string("sp.") + static_cast<char>('a' + i)] = {row.answers[i]};
        }
        auto m = syncManager();
        EXPECT_EQ(m->getSynchro().doBroadcastToAll(servers, one(), false), row.result);
        EXPECT_EQ(sentTo(), (std::vector<std::string>{"sp.a", "sp.b", "sp.c"}));
    }
}

TEST_F(SyncWriterTest, TheBroadcastDropsAServerThatNoLongerKnowsTheUser) {
    addIdentity("sp.a");
    addIdentity("sp.b");
    auto removal = std::make_shared<VornCoreActionRecord>();
    removal->addActionParameter(ObjParam::VOMP_SYNC_REMOVED_VUX_ID, OptChars(test::chars("sp.b")));
    VornLocalFactorSynchronization::Servers servers;
    for (const std::string spid : {"sp.a", "sp.b"}) {
        auto server = std::make_shared<VornLocalFactorProviderRecord>();
        server->setSpid(test::chars(spid));
        servers.push_back(server);
    }
    replicas->answers["sp.a"] = {Answer::UU};
    replicas->answers["sp.b"] = {Answer::UU};
    auto m = syncManager();
    EXPECT_EQ(m->getSynchro().doBroadcastToAll(servers, {removal}, false), RetCode::VORN_RC_OK);
    ASSERT_EQ(io->providersDropped.size(), 1u);
    EXPECT_EQ(io->providersDropped.front(), OptChars(test::chars("sp.b")));
}

TEST_F(SyncWriterTest, ANewFactorIsAnnouncedWithItsLinkRecordByVersion) {
    replicaAt("sp.r");
    boardFactor({"sp.a"});
    VornLocalFactorIndex index;
    index.setAuthVectorItem(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    index.setLocalFactorMethodAttribute(ObjParam::VOMP_USE_PERSONAL_FACTOR);
    index.setLocalFactorIndex(0);
    index.setProviderIndex(0);
    index.setStatus(RetCode::VORN_RC_OK);
    struct Row {
        std::int32_t version;
        std::size_t records;
    };
    for (const Row row : {Row{10, 1}, Row{9, 2}, Row{3, 2}}) {
        SCOPED_TRACE(row.version);
        replicas->sent.clear();
        run().outVersion = row.version;
        auto m = syncManager();
        EXPECT_EQ(m->getSynchro().doSynchronizeNewLf(0, 0, index, run().engine(), ObjParam::VOMP_NONE), RetCode::VORN_RC_OK);
        ASSERT_EQ(replicas->sent.size(), 1u);
        ASSERT_EQ(replicas->sent.front().records.size(), row.records);
        EXPECT_EQ(replicas->sent.front().records.front().getAction(), ObjMethod::VOM_SYNCHRONIZE_NEW_LF);
        if (row.records == 2) {
            EXPECT_EQ(replicas->sent.front().records.back().getObjectType(), EOPTypeName::IDO_TYPE_LOCAL_FACTOR_LINK);
        }
    }
    // A pending revocation writes the revoked method under its own time.
    replicas->sent.clear();
    run().outVersion = 10;
    auto m = syncManager();
    readCurrentVersion(*m);
    m->setLfRevocation(true);
    m->setLfRevocationTimeStamp(T0 - 500);
    m->getSynchro().doSynchronizeNewLf(0, 0, index, run().engine(), ObjParam::VOMP_NONE);
    const auto& revoked = replicas->sent.at(0).records.at(0);
    EXPECT_EQ(revoked.getAction(), ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF);
    EXPECT_EQ(revoked.getVornTimeStamp(), T0 - 500);
    EXPECT_EQ(m->getUpdate().doVornDecryption(revoked.getByteActionParameter(ObjParam::VOMP_SYNC_LF_REFERENCE),
                                              test::chars("sp.a"), revoked.getVornTimeStamp(), 0),
              Bytes(32, 0xA1));
    // Another role or a biometric factor: nothing to send.
    EXPECT_EQ(m->getSynchro().doSynchronizeNewLf(0, 0, index, run().engine(), ObjParam::VOMP_USE_PERSONAL_FACTOR),
              RetCode::VORN_RC_NTD);
    memoryRecord().getLFRecord().front()->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID);
    EXPECT_EQ(m->getSynchro().doSynchronizeNewLf(0, 0, index, run().engine(), ObjParam::VOMP_NONE), RetCode::VORN_RC_NTD);
    EXPECT_EQ(replicas->sent.size(), 1u);
}

TEST_F(SyncWriterTest, WithoutASharedSecretTheChangeWritersSendNothing) {
    replicaAt("sp.r");
    boardFactor({"sp.a"});
    memoryRecord().setVornSharedSecret(std::nullopt);
    memoryRecord().setVornSharedSecretId(VornLocalFactorMemRecord::UNSET_ID);
    auto m = syncManager();
    EXPECT_EQ(m->getSynchro().doSynchronizeNewLf(0, 0, {}, run().engine(), ObjParam::VOMP_NONE), RetCode::VORN_RC_NTD);
    EXPECT_EQ(m->getSynchro().doSynchronizeChangedLf(0), RetCode::VORN_RC_NTD);
    EXPECT_EQ(m->getSynchro().doSynchronizeNewReferenceLf(0, test::chars("sp.a"), run().engine(), ObjParam::VOMP_NONE),
              RetCode::VORN_RC_NTD);
    EXPECT_EQ(replicas->cores, 0);
    EXPECT_THROW(m->getSynchro().prepareSyncLfData(run().engine(), nullptr), UnsupportedOperationException);
    EXPECT_TRUE(run().engine().getAllActionOutputRecords().empty());
}

TEST_F(SyncWriterTest, AChangedFactorGoesOutOncePerServerWithTheBoardOnce) {
    replicaAt("sp.r");
    boardFactor({"sp.a", "sp.b", "sp.c"});
    auto m = syncManager();
    EXPECT_EQ(m->getSynchro().doSynchronizeChangedLf(0), RetCode::VORN_RC_OK);
    ASSERT_EQ(replicas->sent.size(), 1u);
    const auto& records = replicas->sent.front().records;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].getParameters(ObjParam::VOMP_SYNC_LF_PICTURE_KEY).size(), 16u);
    EXPECT_FALSE(records[1].isActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY));
    EXPECT_FALSE(records[2].isActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_ID));
    // All records of one call share one time stamp.
    EXPECT_EQ(records[0].getVornTimeStamp(), records[2].getVornTimeStamp());
}

TEST_F(SyncWriterTest, ReplicaFactorRecordsQualifyByServerAndReference) {
    auto rf = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA, "rf-1");
    for (const std::string spid : {"sp.a", "sp.b", "sp.c"}) {
        auto p = pfProvider(*rf, spid, Bytes(32, 0xA1));
        p->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
    }
    rf->getSpRecordList()[2]->setReferenceId(std::numeric_limits<std::int32_t>::min());
    auto m = syncManager();
    VornLocalFactorSynchronization::ActionRecords batch;
    m->getSynchro().doPrepareSynchronizeRf(batch, test::chars("sp.a"), run().engine(), ObjMethod::VOM_SYNCHRONIZE_NEW_RF,
                                           false);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0]->getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID), OptChars(test::chars("sp.a")));
    batch.clear();
    m->getSynchro().doPrepareSynchronizeRf(batch, test::chars("sp.a"), run().engine(), ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF,
                                           false);
    EXPECT_EQ(batch.size(), 2u);  // sp.c has no reference id
    batch.clear();
    m->getSynchro().doPrepareSynchronizeRf(batch, test::chars("sp.x"), run().engine(), ObjMethod::VOM_SYNCHRONIZE_NEW_RF,
                                           false);
    EXPECT_TRUE(batch.empty());
    // The link's round: nothing qualifies, so one empty replica record; not when the batch has records.
    rf->getSpRecordList()[0]->setReferenceId(std::numeric_limits<std::int32_t>::min());
    rf->getSpRecordList()[1]->setReferenceId(std::numeric_limits<std::int32_t>::min());
    m->getSynchro().doPrepareSynchronizeRf(batch, test::chars("sp.a"), run().engine(), ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF,
                                           false);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(test::render(*batch[0]).back(), "UseReplicaFactor=");
    m->getSynchro().doPrepareSynchronizeRf(batch, test::chars("sp.a"), run().engine(), ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF,
                                           false);
    EXPECT_EQ(batch.size(), 1u);
}

TEST_F(SyncWriterTest, TheAcknowledgementIsCompletedNotRepeated) {
    auto rf = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA, "rf-1");
    for (const std::string spid : {"sp.a", "sp.b", "sp.c"}) {
        pfProvider(*rf, spid, Bytes(32, 0xA1))->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
    }
    auto m = syncManager();
    auto ack = VornLocalFactorSyncRecord::replicaAck({*m, nullptr, T0}, {test::chars("sp.a"), test::chars("sp.c")});
    run().engine().addActionOutputRecord(ack);
    m->getSynchro().doConfirmReplicaSynchronizeRf(run().engine());
    EXPECT_EQ(ack->getParameters(ObjParam::VOMP_SYNC_LF_SPID).size(), 3u);
    m->getSynchro().doConfirmReplicaSynchronizeRf(run().engine());
    EXPECT_EQ(ack->getParameters(ObjParam::VOMP_SYNC_LF_SPID).size(), 3u);
    std::size_t acks = 0;
    for (const auto& record : run().engine().getAllActionOutputRecords()) {
        acks += record->getAction() == ObjMethod::VOM_SYNCHRONIZE_RF_ACK ? 1 : 0;
    }
    EXPECT_EQ(acks, 1u);
}

TEST_F(SyncWriterTest, TheFinalReplicaRecordsWithoutAReplicaFactorAreNone) {
    auto m = syncManager();
    m->getSynchro().doPrepareFinalRfSynchronization(test::chars("sp.a"), run().engine());
    EXPECT_TRUE(m->getSynchro().getLfSync().empty());
    EXPECT_EQ(m->getSynchro().doPreparedSyncLf(run().engine()), RetCode::VORN_RC_NTD);
}

TEST_F(SyncWriterTest, TheFullDataSetCarriesTheBoardOnceAndLinkRecordsByVersion) {
    boardFactor({"sp.a", "sp.b", "sp.c"});
    for (const std::string spid : {"sp.a", "sp.b", "sp.c"}) {
        addIdentity(spid);
    }
    struct Row {
        std::int32_t version;
        std::vector<std::string> kinds;
    };
    const std::string S = "LF###SYNCHRO";
    const std::string L = "LF###LINK";
    for (const Row& row : {Row{10, {S, S, S, S}}, Row{9, {S, S, L, S, L, S, L}}}) {
        SCOPED_TRACE(row.version);
        test::FactorRun fresh(store, io);
        fresh.outVersion = row.version;
        VornCoreMemory memory(*store);
        VornLocalFactorMain manager(fresh, memory.findLFUser(0), 0, fresh.getVornCoreEnv(), VornLocalFactorWorkers());
        manager.getSynchro().prepareSyncLfData(fresh.engine(), nullptr);
        std::vector<std::string> kinds;
        std::size_t boards = 0;
        for (const auto& record : fresh.engine().getAllActionOutputRecords()) {
            if (record->getAction() != ObjMethod::EOM_SYNCHRONIZE_XOBJECT) {
                continue;
            }
            kinds.push_back(std::string(record->getObjectType().getValue().value_or("")));
            boards += record->isActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY) ? 1 : 0;
        }
        EXPECT_EQ(kinds, row.kinds);
        EXPECT_EQ(boards, 1u);
    }
}

}  // namespace
}  // namespace vorn
