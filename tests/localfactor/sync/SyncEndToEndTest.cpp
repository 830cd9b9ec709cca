#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SyncFixture.h"
#include "core/records/VornCoreExtObjectRecord.h"

namespace vorn {
namespace {

using test::BoardIO;
using test::FactorRun;
using test::ReplicaRun;
using test::ReplicaScript;
using test::T0;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;
using Tech = LocalFactorTechnology;
using Records = VornLocalFactorUpdate::ActionRecords;

constexpr const char* LF_ID = "5e1f0c2a-7b3d-4e8a-9c61-2f4a6b8d0e13";

Bytes digest(const Bytes& secret) { return *VornCoreMath::getLocalFactorSecret(secret, "SHA-256"); }
Bytes lockUnder(const Bytes& init, const Bytes& secret) {
    return *VornCoreMath::getLocalEncryptMessage(init, digest(secret), "HmacSHA256", "AES/CBC/NoPadding", 128, "UTF-8",
                                                 Bytes(LF_ID, LF_ID + std::string(LF_ID).size()));
}
Bytes openUnder(const Bytes& reference, const Bytes& secret) {
    return *VornCoreMath::getLocalDecryptMessage(reference, digest(secret), "HmacSHA256", "AES/CBC/NoPadding", 128,
                                                 "UTF-8", Bytes(LF_ID, LF_ID + std::string(LF_ID).size()));
}

// One installation of the client: its own store, storage directory, shared
// secret, identities and run; records it sends to its replica server are kept.
struct Installation {
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<BoardIO> io = std::make_shared<BoardIO>();
    std::shared_ptr<ReplicaScript> replicas = std::make_shared<ReplicaScript>();
    std::unique_ptr<FactorRun> run;

    Installation() {
        auto memory = std::make_shared<VornLocalFactorMemRecord>();
        memory->setVornSharedSecret(Bytes(32, 0x5C));
        memory->setVornSharedSecretId(0);
        store->getLf().push_back(memory);
        newRun();
    }
    // A new protocol run (and with it a new manager).
    void newRun() {
        run = std::make_unique<FactorRun>(store, io);
        run->nested = [this] { return std::make_unique<ReplicaRun>(store, io, replicas); };
    }
    VornLocalFactorMain& lf() { return dynamic_cast<VornLocalFactorMain&>(run->engine().getLocalFactorMain()); }
    VornLocalFactorMemRecord& memory() { return *store->getLf().front(); }
    std::shared_ptr<VornCoreIdRecord> identity(const std::string& spid) {
        auto record = VornCoreIdRecord::newIdRecord();
        record->setSpid(test::chars(spid));
        record->setVuxUrl("https://" + spid + "/VUX/services/R3");
        record->setIndex(0);
        record->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        record->addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), profile);
        VornCoreMemory(*store).addRecord(record);
        return record;
    }
    std::shared_ptr<VornLocalFactorBaseRecord> factor(std::size_t i) { return memory().getLFRecord().at(i); }
    // The last batch sent to the replica server.
    Records sent() const {
        Records records;
        for (const auto& record : replicas->sent.back().records) {
            records.push_back(std::make_shared<VornCoreActionRecord>(record.duplicate()));
        }
        return records;
    }
    // Applies records received in a new run for the identity of `spid`.
    void receive(const Records& records, const std::string& spid) {
        newRun();
        for (const auto& record : records) {
            run->engine().addActionInputRecord(record);
        }
        const auto record = VornCoreMemory(*store).findRecord(test::chars(spid), 0);
        ASSERT_TRUE(record);
        lf().updateLf(record, run->engine(), record->getExtObjectRecord(0), records);
    }
    std::string lastStatus() {
        const auto& out = run->engine().getActionOutputRecord();
        const auto statuses = out.getParameters(ObjParam::VOMP_SYNC_LF_STATUS);
        return statuses.empty() ? "" : VornCoreChars::toUtf8(*statuses.back()->getCharParameterValue());
    }
};

// The hash of the picture with that index on the board.
OptBytes hashOf(PictureBoardModel& board, std::int32_t picture) {
    for (std::int32_t k = 0; k < board.getCount(); ++k) {
        if (board.i(k) == picture) {
            return board.getHashAt(k);
        }
    }
    return std::nullopt;
}

class SyncEndToEndTest : public test::ManagerTest {
public:
    SyncEndToEndTest() {
        VornLocalFactorMain::install();
        a.newRun();  // with this layer's workers
        b.newRun();
        a.memory().setReplicaVuxSpid(test::chars("sp.r"));
        a.identity("sp.r");
        a.identity("sp.a");
        b.identity("sp.a");
        a.io->place.stored();
    }
    // A's personal factor on its stored board, locked under the presses at sp.a.
    Bytes createOnA(const std::vector<std::int32_t>& presses) {
        auto board = a.io->place.board();
        EXPECT_TRUE(board->load(test::BOARD_ID));
        const Bytes secret = test::press(*board, presses);
        auto factor = std::make_shared<VornLocalFactorBaseRecord>();
        factor->setLfId(LF_ID);
        factor->setLfDisplayName("Holiday pictures");
        factor->setLfInternalId(test::BOARD_ID);
        factor->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
        auto provider = std::make_shared<VornLocalFactorProviderRecord>();
        provider->setSpid(test::chars("sp.a"));
        provider->setVoName(test::chars("mgmt"));
        provider->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        provider->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        provider->setLocalFactorType(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
        provider->setReferenceAuthValue(lockUnder(init, secret));
        provider->setReferenceId(7);
        auto timeLock = std::make_shared<VornLocalFactorTimeLock>();
        timeLock->createTimeLock(600, 3);
        provider->setTimeLock(timeLock);
        factor->addSpRecord(provider, false);
        a.memory().getLFRecord().push_back(factor);
        a.memory().getTmpLfRecord().push_back(std::make_shared<VornLocalFactorTemporaryBaseRecord>());
        return secret;
    }
    // The same pictures pressed on B's rebuilt board.
    Bytes pressOnB(const std::vector<std::int32_t>& presses) {
        auto boardA = a.io->place.board();
        EXPECT_TRUE(boardA->load(test::BOARD_ID));
        auto boardB = b.io->place.board();
        EXPECT_TRUE(boardB->load(test::BOARD_ID));
        std::vector<std::int32_t> onB;
        for (const std::int32_t j : presses) {
            onB.push_back(test::indexOfHash(*boardB, hashOf(*boardA, j)));
        }
        return test::press(*boardB, onB);
    }
    VornLocalFactorIndex personal() {
        VornLocalFactorIndex index;
        index.setAuthVectorItem(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        index.setLocalFactorMethodAttribute(ObjParam::VOMP_USE_PERSONAL_FACTOR);
        index.setLocalFactorIndex(0);
        index.setProviderIndex(0);
        index.setStatus(RetCode::VORN_RC_OK);
        return index;
    }

    Installation a;
    Installation b;
    Bytes init = Bytes{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};
};

TEST_F(SyncEndToEndTest, ANewFactorOnOneInstallationOpensWithTheSamePressesOnTheOther) {
    const std::vector<std::int32_t> presses = {3, 7, 7, 12};
    const Bytes secret = createOnA(presses);
    ASSERT_EQ(a.lf().getSynchro().doSynchronizeNewLf(0, 0, personal(), a.run->engine(), ObjParam::VOMP_NONE), RetCode::VORN_RC_OK);
    ASSERT_EQ(a.replicas->sent.size(), 1u);
    EXPECT_EQ(a.replicas->sent.back().spid, "sp.r");

    b.receive(a.sent(), "sp.a");
    EXPECT_EQ(b.lastStatus(), "SLS");
    ASSERT_EQ(b.memory().getLFRecord().size(), 1u);
    ASSERT_EQ(b.memory().getTmpLfRecord().size(), 1u);
    const auto factor = b.factor(0);
    EXPECT_EQ(factor->getLfId(), std::optional<std::string>(LF_ID));
    EXPECT_EQ(factor->getLfDisplayName(), std::optional<std::string>("Holiday pictures"));
    EXPECT_EQ(factor->getLfInternalId(), std::optional<std::string>(test::BOARD_ID));
    EXPECT_EQ(b.io->boardsStored, 1);
    const auto provider = factor->getSpRecordBySpid(test::chars("sp.a"), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->getReferenceId(), 7);
    EXPECT_EQ(provider->getTimeLock()->getLockDelay(), 600);
    EXPECT_EQ(provider->getTimeLock()->getLockBundleCount(), 3);

    const Bytes onB = pressOnB(presses);
    EXPECT_EQ(onB, secret);
    EXPECT_EQ(openUnder(*provider->getReferenceAuthValue(), onB), init);

    // The same records again change nothing: the event is known.
    b.receive(a.sent(), "sp.a");
    EXPECT_EQ(b.memory().getLFRecord().size(), 1u);
    EXPECT_EQ(b.io->boardsStored, 1);
}

TEST_F(SyncEndToEndTest, AChangeOnOneInstallationReachesTheOther) {
    createOnA({1, 2, 3, 4});
    a.lf().getSynchro().doSynchronizeNewLf(0, 0, personal(), a.run->engine(), ObjParam::VOMP_NONE);
    b.receive(a.sent(), "sp.a");
    ASSERT_EQ(b.memory().getLFRecord().size(), 1u);

    // A new code on A: a new reference at sp.a, sent as a changed factor later.
    clock.clock().set(T0 + 60'000);
    auto board = a.io->place.board();
    ASSERT_TRUE(board->load(test::BOARD_ID));
    const std::vector<std::int32_t> presses = {9, 9, 0, 15, 4};
    const Bytes secret = test::press(*board, presses);
    const auto provider = a.factor(0)->getSpRecord(0);
    provider->setReferenceAuthValue(lockUnder(init, secret));
    provider->setReferenceId(8);
    a.factor(0)->setLfDisplayName("New pictures");
    a.newRun();
    ASSERT_EQ(a.lf().getSynchro().doSynchronizeChangedLf(0), RetCode::VORN_RC_OK);

    b.receive(a.sent(), "sp.a");
    EXPECT_EQ(b.lastStatus(), "SLS");
    const auto onB = b.factor(0)->getSpRecordBySpid(test::chars("sp.a"), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    ASSERT_TRUE(onB);
    EXPECT_EQ(onB->getReferenceId(), 8);
    EXPECT_EQ(onB->getLastLfChangeTimeStamp(), T0 + 60'000);
    EXPECT_EQ(b.factor(0)->getLfDisplayName(), std::optional<std::string>("New pictures"));
    EXPECT_EQ(openUnder(*onB->getReferenceAuthValue(), pressOnB(presses)), init);
}

void setAll(VornCoreActionRecord& record, ObjParam name, const std::optional<std::string>& value);

TEST_F(SyncEndToEndTest, ADamagedChangedFactorIsRefusedBeforeTheStoredReferenceChanges) {
    createOnA({1, 2, 3, 4});
    a.lf().getSynchro().doSynchronizeNewLf(0, 0, personal(), a.run->engine(), ObjParam::VOMP_NONE);
    const Records created = a.sent();
    clock.clock().set(T0 + 60'000);
    const auto provider = a.factor(0)->getSpRecord(0);
    provider->setReferenceAuthValue(Bytes(32, 0x3C));
    provider->setReferenceId(8);
    a.factor(0)->setLfDisplayName("New pictures");
    a.newRun();
    ASSERT_EQ(a.lf().getSynchro().doSynchronizeChangedLf(0), RetCode::VORN_RC_OK);
    const Records changed = a.sent();
    struct Row {
        const char* name;
        std::function<void(VornCoreActionRecord&)> spoil;
    };
    const Row rows[] = {
        {"a picture that is no picture",
         [](VornCoreActionRecord& r) { r.getParameters(ObjParam::VOMP_SYNC_LF_PICTURE_KEY).front()->setByteParameterValue(Bytes(64, 0x20)); }},
        {"a board id that is no id, without pictures",
         [](VornCoreActionRecord& r) {
             setAll(r, ObjParam::VOMP_SYNC_LF_INTERNAL_ID, "../../board");
             setAll(r, ObjParam::VOMP_SYNC_LF_PICTURE_KEY, std::nullopt);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Installation fresh;
        fresh.identity("sp.a");
        fresh.receive(created, "sp.a");
        ASSERT_EQ(fresh.memory().getLFRecord().size(), 1u);
        const auto held = fresh.factor(0)->getSpRecord(0);
        const OptBytes reference = held->getReferenceAuthValue();
        const std::int32_t referenceId = held->getReferenceId();
        const auto name = fresh.factor(0)->getLfDisplayName();
        const std::int32_t boards = fresh.io->boardsStored;
        Records records;
        for (const auto& record : changed) {
            records.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
        }
        ASSERT_FALSE(records.empty());
        row.spoil(*records.front());
        EXPECT_ANY_THROW(fresh.receive(records, "sp.a"));
        EXPECT_EQ(fresh.lastStatus(), "ERR");
        const auto after = fresh.factor(0)->getSpRecord(0);
        EXPECT_EQ(after->getReferenceAuthValue(), reference);
        EXPECT_EQ(after->getReferenceId(), referenceId);
        EXPECT_EQ(fresh.factor(0)->getLfDisplayName(), name);
        EXPECT_EQ(fresh.io->boardsStored, boards);
    }
}

TEST_F(SyncEndToEndTest, AMergeOnOneInstallationFoldsTheOtherFactorAway) {
    // Both installations hold the kept factor at sp.a and an older one at sp.b.
    a.identity("sp.b");
    b.identity("sp.b");
    for (Installation* side : {&a, &b}) {
        auto kept = std::make_shared<VornLocalFactorBaseRecord>();
        kept->setLfId("kept-pf");
        kept->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG);
        auto older = std::make_shared<VornLocalFactorBaseRecord>();
        older->setLfId("older-pf");
        older->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG);
        for (const auto& [factor, spid] : {std::pair{kept, "sp.a"}, std::pair{older, "sp.b"}}) {
            auto p = std::make_shared<VornLocalFactorProviderRecord>();
            p->setSpid(test::chars(spid));
            p->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
            p->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
            p->setReferenceAuthValue(Bytes(32, 0x21));
            p->setReferenceId(3);
            p->setTimeLock(std::make_shared<VornLocalFactorTimeLock>());
            factor->addSpRecord(p, false);
        }
        side->memory().getLFRecord().push_back(kept);
        side->memory().getLFRecord().push_back(older);
        side->memory().getTmpLfRecord().push_back(std::make_shared<VornLocalFactorTemporaryBaseRecord>());
        side->memory().getTmpLfRecord().push_back(std::make_shared<VornLocalFactorTemporaryBaseRecord>());
        side->newRun();
    }
    // A merged: the kept factor took over sp.b with a reference of its own.
    auto taken = std::make_shared<VornLocalFactorProviderRecord>();
    taken->setSpid(test::chars("sp.b"));
    taken->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    taken->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    taken->setReferenceAuthValue(Bytes(32, 0x42));
    taken->setReferenceId(4);
    a.factor(0)->addSpRecord(taken, false);
    const auto identity = VornCoreMemory(*a.store).findRecord(test::chars("sp.b"), 0);
    clock.clock().set(T0 + 1000);
    a.lf().getSynchro().prepareSyncMergedLf(0, 1, *identity, a.run->engine(), std::nullopt);
    ASSERT_FALSE(a.lf().getSynchro().getLfSync().empty());
    EXPECT_EQ(a.lf().getSynchro().getLfSync().front()->getAction(), ObjMethod::EOM_SYNCHRONIZE_MERGED_LF);
    ASSERT_EQ(a.lf().getSynchro().doPreparedSyncLf(a.run->engine()), RetCode::VORN_RC_OK);

    b.receive(a.sent(), "sp.b");
    ASSERT_EQ(b.memory().getLFRecord().size(), 1u);
    ASSERT_EQ(b.memory().getTmpLfRecord().size(), 1u);
    const auto kept = b.factor(0);
    EXPECT_EQ(kept->getLfId(), std::optional<std::string>("kept-pf"));
    const auto moved = kept->getSpRecordBySpid(test::chars("sp.b"), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->getReferenceAuthValue(), OptBytes(Bytes(32, 0x42)));
    EXPECT_EQ(moved->getReferenceId(), 4);
}

TEST_F(SyncEndToEndTest, ReplicaFactorRecordsLiveRevokedReinitialisedAndStale) {
    auto rf = std::make_shared<VornLocalFactorBaseRecord>();
    rf->setLfId("rf");
    rf->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    auto p = std::make_shared<VornLocalFactorProviderRecord>();
    p->setSpid(test::chars("sp.a"));
    p->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
    p->setLocalFactorType(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    p->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    p->setReferenceAuthValue(Bytes(16, 0x61));
    p->setReferenceId(11);
    rf->addSpRecord(p, false);
    a.memory().getLFRecord().push_back(rf);
    a.memory().getTmpLfRecord().push_back(std::make_shared<VornLocalFactorTemporaryBaseRecord>());
    a.newRun();
    const auto send = [&](ObjMethod method) {
        VornLocalFactorSynchronization::ActionRecords batch;
        a.lf().getSynchro().doPrepareSynchronizeRf(batch, test::chars("sp.a"), a.run->engine(), method, false);
        return batch;
    };
    const auto replica = [&]() { return b.memory().getLFRecord().at(0)->getSpRecord(0); };

    // Live: a new replica factor is created on B with the reference.
    b.receive(send(ObjMethod::VOM_SYNCHRONIZE_NEW_RF), "sp.a");
    ASSERT_EQ(b.memory().getLFRecord().size(), 1u);
    EXPECT_EQ(b.factor(0)->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    EXPECT_EQ(replica()->getReferenceAuthValue(), OptBytes(Bytes(16, 0x61)));
    EXPECT_EQ(replica()->getReferenceId(), 11);
    // Repeated with the same bytes and id: acknowledged only.
    b.receive(send(ObjMethod::VOM_SYNCHRONIZE_NEW_RF), "sp.a");
    EXPECT_EQ(replica()->getReferenceId(), 11);

    // Re-initialised: the reference is replaced, a later new record of the same run is ignored.
    clock.clock().set(T0 + 10);
    p->setReferenceAuthValue(Bytes(16, 0x62));
    p->setReferenceId(12);
    auto batch = send(ObjMethod::VOM_SYNCHRONIZE_REINIT_RF);
    p->setReferenceAuthValue(Bytes(16, 0x63));
    p->setReferenceId(13);
    for (const auto& record : send(ObjMethod::VOM_SYNCHRONIZE_NEW_RF)) {
        batch.push_back(record);
    }
    b.receive(batch, "sp.a");
    EXPECT_EQ(replica()->getReferenceAuthValue(), OptBytes(Bytes(16, 0x62)));
    EXPECT_EQ(replica()->getReferenceId(), 12);

    // Stale: a record not newer than the held new-reference time changes nothing.
    replica()->setNewReferenceTimeStamp(T0 + 100);
    clock.clock().set(T0 + 50);
    p->setReferenceAuthValue(Bytes(16, 0x64));
    p->setReferenceId(14);
    b.receive(send(ObjMethod::VOM_SYNCHRONIZE_REINIT_RF), "sp.a");
    EXPECT_EQ(replica()->getReferenceId(), 12);

    // Revoked: an emptied provider record keeps the revoked id; that id does not come back.
    replica()->setNewReferenceTimeStamp(std::numeric_limits<std::int64_t>::min());
    b.factor(0)->removeRf(0, std::nullopt, false);
    EXPECT_EQ(replica()->getRevokedRfId(), 12);
    clock.clock().set(T0 + 200);
    p->setReferenceAuthValue(Bytes(16, 0x62));
    p->setReferenceId(12);
    b.receive(send(ObjMethod::VOM_SYNCHRONIZE_NEW_RF), "sp.a");
    EXPECT_EQ(replica()->getReferenceId(), std::numeric_limits<std::int32_t>::min());
    // Inside a replica re-synchronisation it does.
    b.newRun();
    auto records = send(ObjMethod::VOM_SYNCHRONIZE_NEW_RF);
    for (const auto& record : records) {
        b.run->engine().addActionInputRecord(record);
    }
    b.run->engine().setReplicaRfSync(true);
    const auto idRecord = VornCoreMemory(*b.store).findRecord(test::chars("sp.a"), 0);
    b.lf().updateLf(idRecord, b.run->engine(), idRecord->getExtObjectRecord(0), records);
    EXPECT_EQ(replica()->getReferenceId(), 12);
}


// Sets the value (characters) of every parameter of that name; erases them with none.
void setAll(VornCoreActionRecord& record, ObjParam name, const std::optional<std::string>& value) {
    auto& parameters = record.getParameters();
    for (auto it = parameters.begin(); it != parameters.end();) {
        if ((*it)->getParameterName() != name) {
            ++it;
        } else if (!value) {
            it = parameters.erase(it);
        } else {
            (*it)->setCharParameterValue(test::chars(*value));
            ++it;
        }
    }
}

TEST_F(SyncEndToEndTest, HostileRecordsAreRefusedWithAStatusAndNothingStored) {
    createOnA({1, 2, 3});
    a.lf().getSynchro().doSynchronizeNewLf(0, 0, personal(), a.run->engine(), ObjParam::VOMP_NONE);
    const Records base = a.sent();
    struct Row {
        std::string name;
        std::function<void(VornCoreActionRecord&)> spoil;
        bool refused;
        std::int32_t lockDelay = 600;
        std::int32_t bundleCount = 3;
        std::int32_t referenceId = 7;
    };
    const std::vector<Row> rows = {
        {"a board id that is no id", [](VornCoreActionRecord& r) { setAll(r, ObjParam::VOMP_SYNC_LF_INTERNAL_ID, "../../board"); }, true},
        {"a board id that is no id, without pictures",
         [](VornCoreActionRecord& r) {
             setAll(r, ObjParam::VOMP_SYNC_LF_INTERNAL_ID, "../../board");
             setAll(r, ObjParam::VOMP_SYNC_LF_PICTURE_KEY, std::nullopt);
         },
         true},
        {"15 pictures",
         [](VornCoreActionRecord& r) {
             auto& ps = r.getParameters();
             ps.erase(std::find_if(ps.begin(), ps.end(), [](const VornCoreActionRecord::ParameterPtr& p) {
                 return p->getParameterName() == ObjParam::VOMP_SYNC_LF_PICTURE_KEY;
             }));
         },
         true},
        {"an oversized picture",
         [](VornCoreActionRecord& r) {
             r.getParameters(ObjParam::VOMP_SYNC_LF_PICTURE_KEY).front()->setByteParameterValue(Bytes(1024 * 1024 + 1, 0x89));
         },
         true},
        {"a picture that is no picture",
         [](VornCoreActionRecord& r) { r.getParameters(ObjParam::VOMP_SYNC_LF_PICTURE_KEY).front()->setByteParameterValue(Bytes(64, 0x20)); },
         true},
        {"pictures without a board id", [](VornCoreActionRecord& r) { setAll(r, ObjParam::VOMP_SYNC_LF_INTERNAL_ID, std::nullopt); }, true},
        {"an unknown secret id", [](VornCoreActionRecord& r) { setAll(r, ObjParam::VO_PAR_VORN_USED_SECRET_ID, "99"); }, true},
        {"an overflowing lock delay", [](VornCoreActionRecord& r) { setAll(r, ObjParam::VO_PROF_LF_LOCK_DELAY, "99999999999"); }, true},
        {"an overflowing time stamp",
         [](VornCoreActionRecord& r) { setAll(r, ObjParam::VOMP_SYNC_LF_VORN_TIME_STAMP, "9223372036854775808"); }, true},
        {"a reference id that is no number",
         [](VornCoreActionRecord& r) { r.getParameters(ObjParam::VOMP_SYNC_LF_REFERENCE).front()->setCharParameterSecondaryValue(test::chars("7x")); },
         true},
        {"no vector item", [](VornCoreActionRecord& r) { setAll(r, ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, std::nullopt); }, true},
        {"an unknown vector item", [](VornCoreActionRecord& r) { setAll(r, ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, "VPO/Nothing"); }, true},
        {"bundle count 0 keeps the lock on", [](VornCoreActionRecord& r) { setAll(r, ObjParam::VO_PROF_LF_LOCK_BUNDLE_COUNT, "0"); }, false,
         600, 1},
        {"a negative lock delay", [](VornCoreActionRecord& r) { setAll(r, ObjParam::VO_PROF_LF_LOCK_DELAY, "-5"); }, false, 3600, 3},
        {"no lock parameters",
         [](VornCoreActionRecord& r) {
             setAll(r, ObjParam::VO_PROF_LF_LOCK_DELAY, std::nullopt);
             setAll(r, ObjParam::VO_PROF_LF_LOCK_BUNDLE_COUNT, std::nullopt);
         },
         false, 3600, 1},
        {"a signed reference id",
         [](VornCoreActionRecord& r) { r.getParameters(ObjParam::VOMP_SYNC_LF_REFERENCE).front()->setCharParameterSecondaryValue(test::chars("+1")); },
         false, 600, 3, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Installation fresh;
        fresh.identity("sp.a");
        Records records;
        for (const auto& record : base) {
            records.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
        }
        row.spoil(*records.front());
        if (row.refused) {
            EXPECT_ANY_THROW(fresh.receive(records, "sp.a"));
            EXPECT_EQ(fresh.lastStatus(), "ERR");
            EXPECT_TRUE(fresh.memory().getLFRecord().empty());
            EXPECT_TRUE(fresh.memory().getTmpLfRecord().empty());
            EXPECT_EQ(fresh.io->boardsStored, 0);
            continue;
        }
        fresh.receive(records, "sp.a");
        EXPECT_EQ(fresh.lastStatus(), "SLS");
        ASSERT_EQ(fresh.memory().getLFRecord().size(), 1u);
        const auto provider = fresh.factor(0)->getSpRecord(0);
        EXPECT_EQ(provider->getTimeLock()->getLockDelay(), row.lockDelay);
        EXPECT_EQ(provider->getTimeLock()->getLockBundleCount(), row.bundleCount);
        EXPECT_EQ(provider->getReferenceId(), row.referenceId);
    }
}

// A later record for a server whose factor is already held replaces that
// provider's values; one without a known vector item must not strip the
// personal factor from that server.
TEST_F(SyncEndToEndTest, ALaterRecordForAHeldServerNeedsAKnownVectorItem) {
    struct Row {
        std::string name;
        std::optional<std::string> item;
        bool refused;
    };
    const std::vector<Row> rows = {
        {"existing provider, no vector item", std::nullopt, true},
        {"existing provider, an unknown vector item", "VPO/Nothing", true},
        {"existing provider, the personal item", "VPO/LocalFactor", false},
    };
    createOnA({1, 2, 3});
    a.lf().getSynchro().doSynchronizeNewLf(0, 0, personal(), a.run->engine(), ObjParam::VOMP_NONE);
    const Records first = a.sent();
    clock.clock().set(T0 + 60'000);
    a.factor(0)->getSpRecord(0)->setReferenceId(8);
    a.newRun();
    a.lf().getSynchro().doSynchronizeNewLf(0, 0, personal(), a.run->engine(), ObjParam::VOMP_NONE);
    const Records later = a.sent();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Installation held;
        held.identity("sp.a");
        held.receive(first, "sp.a");
        ASSERT_EQ(held.memory().getLFRecord().size(), 1u);
        Records records;
        for (const auto& record : later) {
            records.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
        }
        setAll(*records.front(), ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, row.item);
        if (row.refused) {
            EXPECT_ANY_THROW(held.receive(records, "sp.a"));
            EXPECT_EQ(held.lastStatus(), "ERR");
        } else {
            held.receive(records, "sp.a");
            EXPECT_EQ(held.lastStatus(), "SLS");
        }
        ASSERT_EQ(held.memory().getLFRecord().size(), 1u);
        const auto provider =
            held.factor(0)->getSpRecordBySpid(test::chars("sp.a"), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        ASSERT_TRUE(provider);
        EXPECT_EQ(provider->getReferenceId(), row.refused ? 7 : 8);
    }
}

TEST_F(SyncEndToEndTest, TheKoUndoRemovesExactlyTheRecordsThisUpdateAdded) {
    // B's own personal factor serves sp.a and sp.b; A's data set brings two
    // other factors: one for the run's server, one for a server B's factor serves.
    b.identity("sp.b");
    auto own = std::make_shared<VornLocalFactorBaseRecord>();
    own->setLfId("own-pf");
    own->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    for (const std::string spid : {"sp.a", "sp.b"}) {
        auto p = std::make_shared<VornLocalFactorProviderRecord>();
        p->setSpid(test::chars(spid));
        p->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        p->setReferenceAuthValue(Bytes(32, 0x21));
        p->setReferenceId(3);
        p->setTimeLock(std::make_shared<VornLocalFactorTimeLock>());
        own->addSpRecord(p, false);
    }
    b.memory().getLFRecord().push_back(own);
    b.memory().getTmpLfRecord().push_back(std::make_shared<VornLocalFactorTemporaryBaseRecord>());

    const auto incoming = [&](const std::string& lfId, const std::string& spid) {
        auto factor = std::make_shared<VornLocalFactorBaseRecord>();
        factor->setLfId(lfId);
        factor->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG);
        auto p = std::make_shared<VornLocalFactorProviderRecord>();
        p->setSpid(test::chars(spid));
        p->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        p->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        p->setReferenceAuthValue(Bytes(32, 0x44));
        p->setReferenceId(5);
        p->setTimeLock(std::make_shared<VornLocalFactorTimeLock>());
        factor->addSpRecord(p, false);
        a.memory().getLFRecord().push_back(factor);
    };
    incoming("first-new", "sp.a");
    incoming("second-new", "sp.b");
    a.newRun();
    Records records;
    const VornLocalFactorSyncRecord::Context c{a.lf(), &a.run->engine(), T0};
    records.push_back(VornLocalFactorSyncRecord::dataSetFactor(c, 0, 0, {}));
    records.push_back(VornLocalFactorSyncRecord::dataSetFactor(c, 1, 0, {}));

    b.receive(records, "sp.a");
    EXPECT_EQ(b.lastStatus(), "URM");
    ASSERT_EQ(b.memory().getLFRecord().size(), 1u);
    EXPECT_EQ(b.factor(0)->getLfId(), std::optional<std::string>("own-pf"));
    EXPECT_EQ(b.memory().getTmpLfRecord().size(), 1u);
}

// A factor at `spid` with a reference, as each test side keeps it.
std::shared_ptr<VornLocalFactorBaseRecord> plainFactor(const std::string& lfId, const std::string& spid) {
    auto factor = std::make_shared<VornLocalFactorBaseRecord>();
    factor->setLfId(lfId);
    factor->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG);
    auto p = std::make_shared<VornLocalFactorProviderRecord>();
    p->setSpid(test::chars(spid));
    p->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    p->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    p->setReferenceAuthValue(Bytes(32, 0x21));
    p->setReferenceId(3);
    p->setTimeLock(std::make_shared<VornLocalFactorTimeLock>());
    factor->addSpRecord(p, false);
    return factor;
}

TEST_F(SyncEndToEndTest, ADeletedFactorGoesWithItsBufferAndTheLinksOfTheOthersFollow) {
    auto& factors = b.memory().getLFRecord();
    factors.push_back(plainFactor("gone", "sp.a"));
    factors.push_back(plainFactor("pf", "sp.a"));
    factors.push_back(plainFactor("cf", "sp.a"));
    factors[1]->setAlternativeLf(2);
    factors[2]->setAlternativeLf(1);
    for (int i = 0; i < 3; ++i) {
        b.memory().getTmpLfRecord().push_back(std::make_shared<VornLocalFactorTemporaryBaseRecord>());
    }
    b.newRun();
    // Deletions travel with the records of the kept factor, which name it.
    auto kept = VornLocalFactorSyncRecord::newSyncRecord(ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION, T0);
    kept->addActionParameter(ObjParam::VOMP_VERIFY_LF_ID, std::string("pf"));
    b.receive({VornLocalFactorSyncRecord::deletedFactor({a.lf(), nullptr, T0}, std::string("gone")), kept}, "sp.a");
    ASSERT_EQ(b.memory().getLFRecord().size(), 2u);
    EXPECT_EQ(b.memory().getTmpLfRecord().size(), 2u);
    EXPECT_EQ(b.factor(0)->getLfId(), std::optional<std::string>("pf"));
    EXPECT_EQ(b.factor(0)->getAlternativeLf(), 1);
    EXPECT_EQ(b.factor(1)->getAlternativeLf(), 0);
}

TEST_F(SyncEndToEndTest, AChangedFactorForAServerNotYetHeldTakesThePersonalItemAndTheLockDefaults) {
    a.identity("sp.b");
    b.identity("sp.b");
    a.memory().getLFRecord().push_back(plainFactor("pf", "sp.a"));
    a.factor(0)->addSpRecord(plainFactor("pf", "sp.b")->getSpRecord(0), false);
    b.memory().getLFRecord().push_back(plainFactor("pf", "sp.a"));
    b.memory().getTmpLfRecord().push_back(std::make_shared<VornLocalFactorTemporaryBaseRecord>());
    a.newRun();
    b.newRun();
    ASSERT_EQ(a.lf().getSynchro().doSynchronizeChangedLf(0), RetCode::VORN_RC_OK);
    b.receive(a.sent(), "sp.a");
    EXPECT_EQ(b.lastStatus(), "SLS");
    const auto added = b.factor(0)->getSpRecordBySpid(test::chars("sp.b"), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->getReferenceId(), 3);
    EXPECT_EQ(added->getTimeLock()->getLockDelay(), 3600);
    EXPECT_EQ(added->getTimeLock()->getLockBundleCount(), 1);
    // Applied once: the same records again leave one provider record for sp.b.
    b.receive(a.sent(), "sp.a");
    EXPECT_EQ(b.factor(0)->getSpRecordList().size(), 2u);
}
}  // namespace
}  // namespace vorn
