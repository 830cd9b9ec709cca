#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "ObjectRunFixture.h"

namespace vorn::test {
namespace {

using namespace shorthand;

// SHA-256 straight from OpenSSL, apart from the client's crypto layer.
Bytes sha256(const Bytes& data) {
    Bytes out(32);
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha256(), nullptr), 1);
    return out;
}

Bytes concat(std::initializer_list<std::string_view> parts) {
    Bytes out;
    for (const auto part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

class SyncTest : public ObjectRunFixture {
protected:
    SyncTest() { source = runIdentity(); }

    // The management object of the identity, made by an update.
    std::shared_ptr<VornCoreExtObjectProfile> profile() {
        mgmt().doUpdate(*source, engine(), {}, nullptr);
        return source->getExtObjectProfile(0);
    }

    std::shared_ptr<VornCoreActionRecord> refresh(std::string eventId, std::optional<std::string> vuxTime,
                                                  std::string newId, std::string hash = "SHA-256") {
        auto record = action(MGMT, ObjMethod::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH,
                             {{ObjParam::VOMP_SYNC_EVENT_ID, eventId},
                              {ObjParam::VO_PAR_VORN_SECRET_REFRESH_VALUE, std::nullopt, newId, Bytes{0x52, 0x46}},
                              {ObjParam::VO_PAR_VORN_SECRET_REFRESH_HASH_NAME, hash}});
        if (vuxTime) {
            record->addActionParameter(ObjParam::VOMP_SYNC_LF_VUX_TIME_STAMP, *vuxTime);
        }
        return record;
    }

    std::shared_ptr<VornCoreIdRecord> source;
};

// The parameter record: the frame, the signature coding only when set, the
// four factor settings; then the factor link record.
TEST_F(SyncTest, ParameterRecordOrder) {
    struct Row {
        std::optional<std::string> coding;
        bool refresh;
        std::vector<std::string> names;
        std::string refreshText;
    };
    const std::vector<Row> rows = {
        {std::nullopt, false,
         {"VoPar##ObjectType", "VoPar##Method", "VoPar##SyncObjectType", "Prof_LfLockDelay", "Prof_LfLockBundleCount",
          "Prof_LfBufferTime", "Prof_LfBufferRefreshEnabled"},
         "false"},
        {std::string("UTF-8"), true,
         {"VoPar##ObjectType", "VoPar##Method", "VoPar##SyncObjectType", "Prof_SignatureCodingName", "Prof_LfLockDelay",
          "Prof_LfLockBundleCount", "Prof_LfBufferTime", "Prof_LfBufferRefreshEnabled"},
         "true"},
    };
    for (const auto& row : rows) {
        fresh();
        source = runIdentity();
        auto p = profile();
        p->setSignatureCodingName(row.coding);
        p->setLocalFactorBufferRefreshEnabled(row.refresh);
        p->setLfLockDelay(30);
        mgmt().doSynchronize(*source, engine(), 0);
        ASSERT_EQ(engine().outputs().size(), 1u);
        const auto& record = *engine().outputs()[0];
        EXPECT_EQ(names(record), row.names);
        EXPECT_EQ(text(record.getCharActionParameter(ObjParam::VO_PAR_OBJECT_TYPE)), "XOBJECT###PARAMS");
        EXPECT_EQ(text(record.getCharActionParameter(ObjParam::VO_PAR_ACTION)), "Synchronize##Object");
        EXPECT_EQ(text(record.getCharActionParameter(ObjParam::VO_PAR_SYNC_OBJECT_TYPE)), "KELMAR###VORN-MGMT");
        EXPECT_EQ(text(record.getCharActionParameter(ObjParam::VO_PROF_LF_LOCK_DELAY)), "30");
        EXPECT_EQ(text(record.getCharActionParameter(ObjParam::VO_PROF_LF_BUFFER_REFRESH_ENABLED)), row.refreshText);
        EXPECT_EQ(factorLog().back(), "prepareSyncLfLink sp.source 0");
    }
}

// The settings of a parameter record come from that record, not from the
// run's first input record.
TEST_F(SyncTest, UpdateTakesTheSettingsOfTheRecordApplied) {
    auto p = profile();
    auto first = params({{ObjParam::VO_PROF_LF_LOCK_DELAY, "99"}});
    auto sync = action(ObjType::IDO_TYPE_XOBJECT_PARAMS, ObjMethod::EOM_SYNCHRONIZE_XOBJECT,
                       {{ObjParam::VO_PAR_SYNC_OBJECT_TYPE, "TEMPLATE"}, {ObjParam::VO_PROF_LF_LOCK_DELAY, "45"},
                        {ObjParam::VO_PROF_LF_BUFFER_REFRESH_ENABLED, "true"}, {ObjParam::VOMP_SYNC_LF_HMAC_ALGORITHM, "HmacSHA512"},
                        {ObjParam::VOMP_SYNC_LF_ENCRYPTION_KEY_LENGTH, "256"}});
    request({first, sync});
    mgmt().doUpdate(*source, engine(), {sync}, nullptr);
    EXPECT_EQ(p->getLfLockDelay(), 45);
    EXPECT_TRUE(p->isLocalFactorBufferRefreshEnabled());
    EXPECT_EQ(p->getLocalFactorHmacAlgorithm(), std::optional<std::string>("HmacSHA512"));
    EXPECT_EQ(p->getLocalFactorEncryptionKeyLength(), 256);
    EXPECT_EQ(p->getLfLockBundleCount(), 0);
    EXPECT_EQ(factorLog(), (std::vector<std::string>{"verifyVornVersion 1", "updateLf sp.source 1"}));
    EXPECT_EQ(run->updatedLfSpid, source->getSpid());
}

// A malformed number in a parameter record changes no setting at all.
TEST_F(SyncTest, MalformedParameterRecordChangesNothing) {
    auto p = profile();
    auto sync = action(ObjType::IDO_TYPE_XOBJECT_PARAMS, ObjMethod::EOM_SYNCHRONIZE_XOBJECT,
                       {{ObjParam::VO_PROF_LF_LOCK_DELAY, "45"}, {ObjParam::VO_PROF_LF_BUFFER_TIME, "ten"}});
    expectRefusedBeforeAnything([&] { mgmt().doUpdate(*source, engine(), {sync}, nullptr); });
    EXPECT_EQ(p->getLfLockDelay(), 0);
}

// Under an enforced delete the settings and the refresh still apply, the
// factor records do not.
TEST_F(SyncTest, EnforcedDeleteAppliesNoFactorRecords) {
    auto p = profile();
    engine().setEnforcedDeleteFlag(true);
    auto sync = action(ObjType::IDO_TYPE_XOBJECT_PARAMS, ObjMethod::EOM_SYNCHRONIZE_XOBJECT, {{ObjParam::VO_PROF_LF_LOCK_DELAY, "5"}});
    mgmt().doUpdate(*source, engine(), {sync}, nullptr);
    EXPECT_EQ(p->getLfLockDelay(), 5);
    EXPECT_FALSE(logged("updateLf sp.source 1"));
}

// The refresh: new = SHA-256(current ‖ refresh ‖ label), the old secret
// archived under its id; the same event again changes nothing and is
// confirmed again.
TEST_F(SyncTest, SecretRefreshAgainstAnIndependentDigest) {
    const Bytes current = concat({"current shared secret"});
    factors().secret = current;
    factors().secretId = 1000;
    auto record = refresh("event-1", "5000", "5000");
    request({record});
    mgmt().doVornSecretUpdate(*source, engine(), *record);
    mgmt().doVornSecretUpdate(*source, engine(), *record);

    Bytes input = current;
    input.insert(input.end(), {0x52, 0x46});
    const Bytes label = concat({"VsSharedSecUpd"});
    input.insert(input.end(), label.begin(), label.end());
    EXPECT_EQ(factors().secret, sha256(input));
    EXPECT_EQ(factors().secretId, 5000);
    ASSERT_EQ(factors().archive.size(), 1u);
    EXPECT_EQ(factors().archive[0].first, current);
    EXPECT_EQ(factors().archive[0].second, 1000);
    EXPECT_EQ(world.store->getEvent().size(), 1u);

    ASSERT_EQ(engine().outputs().size(), 2u);
    for (const auto& confirmation : engine().outputs()) {
        EXPECT_EQ(names(*confirmation),
                  (std::vector<std::string>{"VoPar##ObjectType", "VoPar##Method", "Synchronize##Confirmation"}));
        EXPECT_EQ(text(confirmation->getCharActionParameter(ObjParam::VOMP_SYNC_COMFIRMATION)), "event-1");
        EXPECT_EQ(text(confirmation->getCharActionSecondaryParameter(ObjParam::VOMP_SYNC_COMFIRMATION)), "5000");
    }
}

TEST_F(SyncTest, SecretRefreshCases) {
    struct Row {
        std::string name;
        OptBytes secret;
        std::int64_t secretId;
        std::optional<std::string> vuxTime;
        std::string hash;
        bool fails;
        bool changes;
    };
    const std::vector<Row> rows = {
        // Without a shared secret only the event is kept; the refresh is confirmed.
        {"no secret", std::nullopt, 0, "7", "SHA-256", false, false},
        // Without a server time stamp the refresh counts as newer than every secret.
        {"no time stamp", Bytes{1, 2, 3}, 900, std::nullopt, "SHA-256", false, true},
        // A time stamp not newer than the current secret is refused before anything changes.
        {"old time stamp", Bytes{1, 2, 3}, 900, "900", "SHA-256", true, false},
        {"unknown digest", Bytes{1, 2, 3}, 1, "50", "NO-SUCH-HASH", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        source = runIdentity();
        factors().secret = row.secret;
        factors().secretId = row.secretId;
        factors().archive.clear();
        const auto record = refresh("e", row.vuxTime, "77", row.hash);
        if (row.fails) {
            expectRefusedBeforeAnything([&] { mgmt().doVornSecretUpdate(*source, engine(), *record); });
            EXPECT_TRUE(world.store->getEvent().empty());
            EXPECT_TRUE(engine().outputs().empty());
        } else {
            mgmt().doVornSecretUpdate(*source, engine(), *record);
            EXPECT_EQ(world.store->getEvent().size(), 1u);
            EXPECT_EQ(engine().outputs().size(), 1u);
        }
        EXPECT_EQ(factors().secret != row.secret, row.changes);
        EXPECT_EQ(factors().archive.size(), row.changes ? 1u : 0u);
    }
}

// The init steps' update: the records a secondary run received come first,
// then the run's own references.
TEST_F(SyncTest, AsyncInitTakesTheSecondaryRunsRecordsFirst) {
    auto secondary = run->newVornCore();
    auto& secondaryEngine = static_cast<ScriptedRun&>(*secondary).engine();
    secondaryEngine.setInput({action(ObjType::IDO_TYPE_XOBJECT_PARAMS, ObjMethod::EOM_SYNCHRONIZE_XOBJECT,
                                     {{ObjParam::VO_PROF_LF_BUFFER_TIME, "12"}})});
    request({params({{ObjParam::VOMP_USE_COMFORT_FACTOR}, {ObjParam::VO_PROF_LF_LOCK_DELAY, "3"}})});
    mgmt().asyncInitMgmtObject(*source, engine(), secondary.get());
    const auto profile = source->getExtObjectProfile(0);
    EXPECT_EQ(profile->getLfBufferTime(), 12);
    EXPECT_EQ(profile->getLfLockDelay(), 3);
    EXPECT_TRUE(mgmt().isUseCf());
    EXPECT_EQ(factorLog(), (std::vector<std::string>{"verifyVornVersion 1", "updateLf sp.source 1",
                                                     "doUpdateSyncVuxLfReference", "updateLf sp.source 1",
                                                     "doUpdateSyncVuxLfReference"}));

    // Without a secondary run only the run's own references are taken.
    world.factorLog.clear();
    mgmt().asyncInitMgmtObject(*source, engine(), nullptr);
    EXPECT_EQ(factorLog(), (std::vector<std::string>{"updateLf sp.source 1", "doUpdateSyncVuxLfReference"}));
}

// An action to a list of servers: an unreachable one is passed over; a
// revocation that a server no longer knows removes that identity unless it
// belongs to a replica factor.
TEST_F(SyncTest, SynchronizeActionPassesOverUnreachableServers) {
    auto a = identity("sp.a", "https://a.example/R3");
    auto b = identity("sp.b", "https://b.example/R3");
    server("https://a.example/R3", NestedScript::failing());
    server("https://b.example/R3", NestedScript().returns(RetCode::VUX_RC_UU));
    std::vector<VornCoreVuxIdRecord> servers(2);
    servers[0].setSpid(chars("sp.a"));
    servers[0].setVuxUrl(a->getVuxUrl());
    servers[1].setSpid(chars("sp.b"));
    servers[1].setVuxUrl(b->getVuxUrl());
    const auto revocation = action(MGMT, ObjMethod::VOM_SYNCHRONIZE_MY_REVOCATION);
    engine().setAsked();
    mgmt().doSynchronizeVornAction(engine(), *revocation, servers, 0);

    const auto calls = world.exchanges();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].url, "https://b.example/R3");
    EXPECT_EQ(calls[1].mode, 0);
    EXPECT_TRUE(calls[1].communication);
    ASSERT_EQ(calls[1].sent.size(), 1u);
    EXPECT_EQ(text(calls[1].sent[0].getCharActionParameter(ObjParam::VO_PAR_ACTION)), "Synchronize##MyRevocation");
    EXPECT_EQ(world.runsMade, 1);
    EXPECT_EQ(workflow().deletedProviders, std::vector<std::string>{"sp.b"});
    EXPECT_EQ(b->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    EXPECT_EQ(a->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);

    expectRefusedBeforeAnything([&] { mgmt().doSynchronizeVornAction(engine(), *revocation, servers, 1); });
}

TEST_F(SyncTest, RevocationKeepsTheIdentityOfAReplicaFactor) {
    auto b = identity("sp.b", "https://b.example/R3");
    factors().replicaFactor = true;
    server("https://b.example/R3", NestedScript().returns(RetCode::VUX_RC_UU));
    std::vector<VornCoreVuxIdRecord> servers(1);
    servers[0].setSpid(chars("sp.b"));
    servers[0].setVuxUrl(b->getVuxUrl());
    mgmt().doSynchronizeVornAction(engine(), *action(MGMT, ObjMethod::VOM_SYNCHRONIZE_MY_REVOCATION), servers, 2);
    EXPECT_EQ(b->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
    EXPECT_FALSE(world.exchanges()[0].communication);
}

}  // namespace
}  // namespace vorn::test
