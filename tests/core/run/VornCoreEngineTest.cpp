#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "RecordingEnginePorts.h"
#include "RecordingIOEnv.h"
#include "RunTestSupport.h"
#include "TestRunDriver.h"
#include "core/run/VornCoreEngine.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/VornCoreMath.h"
#include "crypto/VornCryptoServices.h"

namespace vorn {
namespace {

using test::CallLog;
using test::chars;
using test::RecordingIOEnv;
using test::TestRunDriver;
using MsgCode = VornCoreMessageCode;
using RetCode = VornReturnCode;

// An engine outside a run: its run port is the test driver, at a chosen version.
struct EngineFixture {
    explicit EngineFixture(std::int32_t version = 10) : driver(store, io, nullptr) { driver.setOutVersion(version); }
    VornCoreEngine& engine() { return driver.engine(); }

    // An identity record with a profile of the given hash and anti-copy length.
    static std::shared_ptr<VornCoreIdRecord> identity(std::int32_t anticopyLength) {
        auto record = VornCoreIdRecord::newIdRecord();
        auto profile = std::make_shared<VornCoreSecurityProfile>();
        profile->setHashAlgorithm(std::string("SHA-256"));
        profile->setSignatureCodingName(std::string("UTF-8"));
        profile->setAnticopyVectorLength(anticopyLength);
        record->setsProf(profile);
        record->setSpid(chars("provider"));
        record->setSwVersion(10);
        return record;
    }

    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    TestRunDriver driver;
};

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(VornCoreEngineTest, ANewEngineStartsEmpty) {
    EngineFixture f;
    VornCoreEngine& e = f.engine();
    EXPECT_EQ(e.getStatusVorn(), RetCode::VORN_RC_UNKNOWN);
    EXPECT_EQ(e.getVornMessage(), MsgCode::KO);
    EXPECT_EQ(e.getExtObjectIndex(), -1);
    EXPECT_FALSE(e.getSpidLf());
    EXPECT_FALSE(e.isClearingUpdate());
    EXPECT_TRUE(e.isPrimaryErrorTransfer());
    EXPECT_TRUE(e.isSecondaryUpdate());
    EXPECT_EQ(e.getApType(), APTypeName::AP_UNKNOWN);
    ASSERT_TRUE(e.getIdBuffer());
    ASSERT_TRUE(e.getActSecIdRecord());
    EXPECT_FALSE(e.getActIdRecord());
    EXPECT_FALSE(e.getSecondaryLF(std::nullopt));
}

TEST(VornCoreEngineTest, TheOutputRecordIsMadeOnceTheInputRecordNever) {
    EngineFixture f;
    VornCoreEngine& e = f.engine();
    VornCoreActionRecord& first = e.getActionOutputRecord();
    EXPECT_EQ(&e.getActionOutputRecord(), &first);
    EXPECT_EQ(e.getAllActionOutputRecords().size(), 1u);
    e.addActionOutputRecord(std::make_shared<VornCoreActionRecord>());
    EXPECT_EQ(e.getAllActionOutputRecords().size(), 1u);
    EXPECT_NE(e.getActionInputRecord(), e.getActionInputRecord());
    EXPECT_TRUE(e.getAllActionInputRecords().empty());
}

TEST(VornCoreEngineTest, ReturnCodesBecomeMessagesOrKo) {
    const std::vector<std::pair<RetCode, MsgCode>> table{
        {RetCode::VORN_RC_OK, MsgCode::OK},
        {RetCode::VORN_RC_ERR, MsgCode::KO},
        {RetCode::VORN_RC_KO, MsgCode::KO},
        {RetCode::VORN_RC_USP, MsgCode::UNKNOWN_SERVICE_PROVIDER},
        {RetCode::VORN_RC_NAU, MsgCode::NOT_ACCPTED_BY_USER},
        {RetCode::VORN_RC_UI, MsgCode::UNVALID_ID},
        {RetCode::VUX_RC_LI, MsgCode::LOCKED_ID},
        {RetCode::VUX_RC_PTO, MsgCode::PROCESS_TIMEOUT},
        {RetCode::VORN_RC_NTE, MsgCode::NETWORK_ERROR},
        {RetCode::VORN_RC_SUV, MsgCode::SECONDARY_VORN_ERROR},
        {RetCode::VORN_RC_SPE, MsgCode::SECONDARY_VORN_ERROR},
        {RetCode::VORN_RC_DR, MsgCode::DUPLICATE_REPLICA},
        {RetCode::VORN_RC_EOP, MsgCode::UNSUPPORTED_REPLICA_MODE},
        {RetCode::VORN_RC_URM, MsgCode::UNSUPPORTED_REPLICA_MODE},
        {RetCode::VORN_RC_RHE, MsgCode::REPLICA_HOMEVUX_ERROR},
        {RetCode::VORN_RC_GRR, MsgCode::GLOBAL_REPLICA_REQUIRED},
        {RetCode::VORN_RC_DGR, MsgCode::DUPLICIT_IDENTITY_GLOBAL_REPLICA_REQUIRED},
        {RetCode::VORN_RC_UTR, MsgCode::UNTRUSTED_REPLICA},
        {RetCode::VORN_RC_REV, MsgCode::REPLICA_VERIFICATION},
        {RetCode::VUX_RC_MET, MsgCode::MEETING_ROOM_ENTER_TIMEOUT},
        {RetCode::VUX_RC_MCT, MsgCode::MEETING_ROOM_CONFIRM_TIMEOUT},
        {RetCode::VORN_RC_USSP, MsgCode::UNKNOWN_SECONDARY_SERVICE_PROVIDER},
        {RetCode::VORN_RC_SCE, MsgCode::SECONDARY_COMMUNICATION_ERROR},
        {RetCode::VUX_RC_UMR, MsgCode::UNKNOWN_MEETING_ROOM},
        {RetCode::VUX_RC_CMR, MsgCode::CLOSED_MEETING_ROOM},
        {RetCode::VUX_RC_DMR, MsgCode::DUPLICIT_MEETING_ROOM},
        {RetCode::VUX_RC_CTO, MsgCode::COMMUNICATION_TIME_OUT},
        {RetCode::VORN_RC_DI, MsgCode::DUPLICIT_IDENTITY},
        {RetCode::VUX_RC_UU, MsgCode::UNKNOWN_USER},
        {RetCode::VORN_RC_MI, MsgCode::MISSING_IDENTITY},
        {RetCode::VORN_RC_UV, MsgCode::KO},
        {RetCode::VORN_RC_UNKNOWN, MsgCode::KO},
    };
    for (const auto& [code, message] : table) {
        EXPECT_EQ(VornCoreEngine::convertVornMessage(code), message) << code.name();
    }
    EXPECT_FALSE(VornCoreEngine::convertVornMessage(std::nullopt));
}

// --- the consent question

struct RefusalRow {
    AOType type;
    bool (*hasPart)(const KELMARrequest&);
};

TEST(VornCoreEngineTest, ARefusalAnswersInTheOperationsFirstReplyWithItsInputTypeFrom7) {
    const std::vector<RefusalRow> rows{
        {AOType::AO_INIT, [](const KELMARrequest& r) { return r.getIi1R() != nullptr; }},
        {AOType::AO_OPEN, [](const KELMARrequest& r) { return r.getIu1R() != nullptr; }},
        {AOType::AO_CHANGE, [](const KELMARrequest& r) { return r.getIc1R() != nullptr; }},
        {AOType::AO_DELETE, [](const KELMARrequest& r) { return r.getIe1R() != nullptr; }},
        {AOType::AO_REINIT, [](const KELMARrequest& r) { return r.getRi1R() != nullptr; }},
    };
    for (const std::int32_t version : {6, 7}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.type.name()) + " at " + std::to_string(version));
            EngineFixture f(version);
            f.io->consent = 2;
            EXPECT_TRUE(f.engine().isRefused(row.type));
            EXPECT_EQ(f.engine().getStatusVorn(), RetCode::VORN_RC_NAU);
            const KELMARrequest& refusal = *f.engine().getRefuseRequest();
            EXPECT_TRUE(row.hasPart(refusal));
            const std::string text = test::xml(refusal);
            EXPECT_NE(text.find("<statusVorn>NAU</statusVorn>"), std::string::npos);
            EXPECT_EQ(text.find("<vornInputType>QR</vornInputType>") != std::string::npos, version >= 7);
            EXPECT_EQ(f.io->consentQuestions, 1);
            EXPECT_EQ(f.io->warnings.empty(), row.type != AOType::AO_REINIT);
        }
    }
}

TEST(VornCoreEngineTest, TheUserIsAskedOnceAndAStoreInStandbyRefusesWithoutAsking) {
    EngineFixture f;
    EXPECT_FALSE(f.engine().isRefused(AOType::AO_OPEN));
    EXPECT_FALSE(f.engine().isRefused(AOType::AO_INIT));
    EXPECT_EQ(f.io->consentQuestions, 1);

    EngineFixture standby;
    standby.store->setStandbyMode(true);
    EXPECT_TRUE(standby.engine().isRefused(AOType::AO_OPEN));
    EXPECT_EQ(standby.io->consentQuestions, 0);
    EXPECT_TRUE(standby.engine().getRefuseRequest()->getIu1R());

    EngineFixture refused;
    refused.io->consent = 0;
    EXPECT_TRUE(refused.engine().isRefused(AOType::AO_OPEN));
    EXPECT_TRUE(refused.engine().isRefused(AOType::AO_INIT));
    EXPECT_EQ(refused.io->consentQuestions, 1);
    test::expectUnsupported([&] { EngineFixture(10).engine().isRefused(AOType::AO_FORCED_OPEN); });
}

TEST(VornCoreEngineTest, FinalSignalsReachTheUserExceptForTheInternalBrowser) {
    EngineFixture f;
    f.engine().setStatusVorn(RetCode::VORN_RC_USP);
    f.engine().setFinalGuiSignals(RetCode::VORN_RC_USP);
    EXPECT_EQ(f.io->finished, std::vector<MsgCode>{MsgCode::UNKNOWN_SERVICE_PROVIDER});
    EngineFixture browser;
    browser.driver.inputType = VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER;
    browser.engine().setFinalGuiSignals(RetCode::VORN_RC_OK);
    EXPECT_TRUE(browser.io->finished.empty());
}

// --- anti-copy, hardware check, binding, local link and replica vectors

struct AnticopyRow {
    std::int32_t version;
    std::size_t before;  // entries in the buffer before the use
    std::size_t after;
    std::size_t sent;
    bool hashed;
    std::int32_t writes;
};

TEST(VornCoreEngineTest, AntiCopyRotatesKeepsNPlusOneAndSendsAllButTheNewest) {
    const std::vector<AnticopyRow> rows{
        {5, 3, 4, 3, false, 1},  // after an init: a fourth entry
        {6, 4, 4, 3, true, 1},   // the next use rotates
        {6, 6, 6, 5, true, 1},   // a longer buffer (n lowered): only 0 to n rotate, all but 0 are sent
        {3, 3, 3, 0, false, 0},  // nothing below version 4
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        EngineFixture f(row.version);
        auto record = EngineFixture::identity(3);
        for (std::size_t i = 0; i < row.before; ++i) {
            auto v = std::make_shared<VornCoreAuthVector>();
            v->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_ANTICOPY);
            v->setAuthValue(Bytes{static_cast<std::uint8_t>(i)});
            record->getAnticopyBuffer().push_back(v);
        }
        const Bytes key = bytes("anti-copy key");
        f.engine().prepareAnticopy(*record, key);
        const auto& buffer = record->getAnticopyBuffer();
        ASSERT_EQ(buffer.size(), row.after);
        const auto& sent = f.engine().getInputAuthVector();
        ASSERT_EQ(sent.size(), row.sent);
        EXPECT_EQ(f.store->getSyncCount(), row.writes);
        if (row.sent == 0) {
            continue;
        }
        EXPECT_EQ(buffer[0]->getAuthValue(), row.hashed ? VornCoreMath::getHash(key, "SHA-256") : OptBytes(key));
        EXPECT_EQ(buffer[1]->getAuthValue(), Bytes{0});  // the previous newest moved down
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i]->getSecondaryIndex(), static_cast<std::int32_t>(i + 1));
            EXPECT_EQ(sent[i]->getAuthValue(), buffer[i + 1]->getAuthValue());
        }
        if (row.before > 4) {
            EXPECT_EQ(buffer[4]->getAuthValue(), Bytes{4});  // beyond n: untouched
        }
    }
}

TEST(VornCoreEngineTest, AnAntiCopyLengthOfZeroStillChecksHardwareAndWritesTheStore) {
    EngineFixture f(6);
    auto record = EngineFixture::identity(0);
    f.engine().prepareAnticopy(*record, bytes("key"));
    EXPECT_TRUE(record->getAnticopyBuffer().empty());
    EXPECT_TRUE(f.engine().getInputAuthVector().empty());
    EXPECT_EQ(f.store->getSyncCount(), 1);
}

TEST(VornCoreEngineTest, TheHardwareCheckOpensTheReferenceOnItsDeviceAndSendsADecoyElsewhere) {
    const Bytes reference(32, 0x5c);
    for (const std::int32_t version : {5, 6}) {
        SCOPED_TRACE(version);
        EngineFixture f(version);
        auto record = EngineFixture::identity(0);
        const OptBytes hw = f.io->getHwIdentification(0);
        const VornCoreLocalSecurityProfile local;
        const VornCoreExtObjectProfile object;
        const OptBytes sealed =
            version >= 6 ? VornCoreMath::getLocalEncryptMessage(
                               reference, hw, *object.getOffLineReferenceHmacAlgorithmName(),
                               *object.getOffLineLocalEncryptionAlgorithm(), object.getOffLineLocalEncryptionKeyLength(),
                               *object.getOffLineReferenceCodingName(), VornCoreEngine::hwCheckLabel())
                         : VornCoreMath::getLocalEncryptMessage(
                               reference, hw, local.getAuthVectorLocalEncryptionHmacAlgorithm(),
                               local.getAuthVectorLocalHwEncryptionAlgorithm(),
                               local.getAuthVectorLocalEncryptionKeyLength(), local.getLocalFactorCoding(),
                               VornCoreEngine::hwCheckLabel());
        auto entry = std::make_shared<VornCoreAuthVector>();
        entry->setAuthValue(sealed);
        entry->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK);
        record->getHwCheckBuffer().push_back(entry);

        f.engine().prepareHwCheck(*record);
        ASSERT_EQ(f.engine().getInputAuthVector().size(), 1u);
        EXPECT_EQ(f.engine().getInputAuthVector()[0]->getAuthValue(), reference);
        EXPECT_EQ(f.engine().getInputAuthVector()[0]->getSecondaryIndex(), 0);

        f.engine().cleanInputAuthVector();
        f.io->deviceId = "another device";
        f.engine().prepareHwCheck(*record);
        ASSERT_EQ(f.engine().getInputAuthVector().size(), 1u);
        const OptBytes decoy = f.engine().getInputAuthVector()[0]->getAuthValue();
        EXPECT_NE(decoy, reference);
        // From 6 the object's cipher has no padding: another device reads other
        // bytes of the same length; before, the padding fails and a 16-byte decoy goes.
        EXPECT_EQ(decoy->size(), version >= 6 ? 32u : 16u);
        EXPECT_TRUE(f.io->warnings.empty());
    }
}

TEST(VornCoreEngineTest, AnIdentityOfAnotherGenerationPreparesAHardwareCheckUpgrade) {
    // Without a session key the new reference cannot be made: the upgrade fails as unsupported.
    EngineFixture f(6);
    auto record = EngineFixture::identity(0);
    record->setSwVersion(7);
    record->getHwCheckBuffer().push_back(std::make_shared<VornCoreAuthVector>());
    EXPECT_TRUE(f.engine().isHwCheckReferenceUpgrade(*record, std::nullopt));
    test::expectUnsupported([&] { f.engine().prepareHwCheck(*record); });
    record->setSwVersion(10);
    EXPECT_FALSE(f.engine().isHwCheckReferenceUpgrade(*record, std::nullopt));
}

TEST(VornCoreEngineTest, BindingVectorsFrom3AndCertificatesFrom10) {
    for (const std::int32_t version : {2, 3, 10}) {
        SCOPED_TRACE(version);
        EngineFixture f(version);
        f.driver.bindingKey = bytes("binding");
        auto record = EngineFixture::identity(0);
        f.engine().prepareBinding(*record);
        const auto& vectors = f.engine().getInputAuthVector();
        ASSERT_EQ(vectors.size(), version >= 3 ? 2u : 0u);
        if (version >= 3) {
            EXPECT_EQ(vectors[0]->getType(), AuthVectorType::AUTH_VECTOR_ITEM_CORE_BINDING);
            EXPECT_EQ(vectors[0]->getAuthValue(), bytes("binding"));
            EXPECT_EQ(vectors[1]->getType(), AuthVectorType::AUTH_VECTOR_ITEM_CORE_ATTACK_CHECK);
            EXPECT_EQ(vectors[0]->getSecondaryIndex(), -1);
        }
    }
}

TEST(VornCoreEngineTest, TheTwoLocalLinkValuesDifferOnlyInTheOrderOfTheKeys) {
    EngineFixture f;
    auto record = VornCoreIdRecord::newIdRecord();
    auto profile = std::make_shared<VornCoreSecurityProfile>();
    profile->setMethodIndex(APTypeName::AP_6_UKP3);
    record->setsProf(profile);
    VornCoreEngine& e = f.engine();
    const Bytes secret = bytes("secret");
    e.prepareLocalLinkAntiAttack(record.get(), secret, AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, 4);
    e.prepareLocalLinkAntiAttackReference(record.get(), secret, AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, 4);
    ASSERT_EQ(e.getInputAuthVector().size(), 1u);
    ASSERT_EQ(e.getReferenceAuthVector().size(), 1u);
    EXPECT_EQ(e.getInputAuthVector()[0]->getAuthValue(),
              VornCoreMath::concatOf(secret, record->getSpEnPublicKey(), record->getUidEnPublicKey()));
    EXPECT_EQ(e.getReferenceAuthVector()[0]->getAuthValue(),
              VornCoreMath::concatOf(secret, record->getUidEnPublicKey(), record->getSpEnPublicKey()));
    e.prepareLocalLinkAntiAttack(record.get(), secret, AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, 3);
    EXPECT_EQ(e.getInputAuthVector().size(), 1u);
    e.removeLocalLinkAntiAttackReference(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, 4);
    EXPECT_EQ(e.getReferenceAuthVector().size(), 1u);
    e.removeLocalLinkAntiAttackReference(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, 4);
    EXPECT_TRUE(e.getReferenceAuthVector().empty());
    test::expectUnsupported([&] {
        e.prepareLocalLinkAntiAttack(nullptr, secret, AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, 4);
    });
    test::expectUnsupported([&] {
        e.prepareLocalLinkAntiAttack(record.get(), std::nullopt, AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, 4);
    });
}

struct ReplicaRow {
    const char* name;
    std::optional<VornCoreLocalFactorPort::ReplicaReference> reference;
    std::vector<std::string> calls;
    bool raises;
};

TEST(VornCoreEngineTest, TheReplicaFactorIsVerifiedByItsReferenceOrItsRevokedId) {
    constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::min();
    const std::vector<ReplicaRow> rows{
        {"no factor", std::nullopt, {}, false},
        {"reference", VornCoreLocalFactorPort::ReplicaReference{7, kNone, Bytes{1}},
         {"prepareLfVerification:AUTH_VECTOR_ITEM_REPLICA_FACTOR:7", "doRfReferenceChange"}, false},
        {"revoked", VornCoreLocalFactorPort::ReplicaReference{kNone, 4, std::nullopt},
         {"prepareLfVerification:AUTH_VECTOR_ITEM_REVOKED_REPLICA_FACTOR:4"}, false},
        {"reference without value", VornCoreLocalFactorPort::ReplicaReference{7, kNone, std::nullopt}, {}, true},
        {"neither", VornCoreLocalFactorPort::ReplicaReference{kNone, kNone, Bytes{1}}, {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto log = std::make_shared<std::vector<std::string>>();
        test::LocalFactorScope scope(log, {false, false, row.reference, {}, {}, {}, true});
        EngineFixture f;
        auto record = EngineFixture::identity(0);
        if (row.raises) {
            test::expectUnsupported([&] { f.engine().prepareRfVerification(*record); });
        } else {
            f.engine().prepareRfVerification(*record);
        }
        EXPECT_EQ(*log, row.calls);
    }
}

// --- reply additions and software versions

TEST(VornCoreEngineTest, ThePushTokenGoesFromVersion6AndKeepsANamedObjectType) {
    for (const std::int32_t version : {5, 6}) {
        EngineFixture f(version);
        f.io->pushToken = std::string("token");
        f.engine().preparePushNotificationToken();
        const auto records = f.engine().getAllActionOutputRecords();
        EXPECT_EQ(!records.empty() && records[0]->isActionParameter(VornObjectParameter::VO_PAR_LOCAL_PUSH_NOTIFICATION_TOKEN),
                  version >= 6);
        if (version >= 6) {
            EXPECT_EQ(records[0]->getObjectType(), EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        }
    }
    EngineFixture named(6);
    named.io->pushToken = std::string("token");
    named.engine().getActionOutputRecord().setObjectType(EOPTypeName::EOP_TYPE_1_CRYPTO);
    named.engine().preparePushNotificationToken();
    EXPECT_EQ(named.engine().getActionOutputRecord().getObjectType(), EOPTypeName::EOP_TYPE_1_CRYPTO);
    EngineFixture none(6);
    none.engine().preparePushNotificationToken();
    EXPECT_TRUE(none.engine().getAllActionOutputRecords().empty());
}

TEST(VornCoreEngineTest, SoftwareVersionsFirstWinsUpgradeConfirmationLastWins) {
    EngineFixture f;
    VornCoreEngine& e = f.engine();
    e.addVornSwVersionName();
    EXPECT_EQ(e.getActionOutputRecord().getIntegerActionParameter(VornObjectParameter::VOMP_VORN_SW_VERSION), 10);

    const auto input = [](std::vector<std::pair<VornObjectParameter, std::int32_t>> values) {
        auto r = std::make_shared<VornCoreActionRecord>();
        for (const auto& [name, value] : values) {
            r->addActionParameter(name, value);
        }
        return r;
    };
    using ObjParam = VornObjectParameter;
    e.setAllActionInputRecords({input({{ObjParam::VOMP_VUX_SW_VERSION, 7}, {ObjParam::VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION, 8}}),
                                input({{ObjParam::VOMP_VUX_SW_VERSION, 9}, {ObjParam::VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION, 11},
                                       {ObjParam::VOMP_VUX_HW_CHECK_REFERENCE_UPGRADE_CONFIRMATION, 1}})});
    e.readVuxSwVersionName();
    EXPECT_EQ(e.getVuxSwVersion(), 7);
    auto record = EngineFixture::identity(0);
    e.doInitHwReferenceUpgrade(*record);
    EXPECT_EQ(record->getSwVersion(), 7);
    auto entry = std::make_shared<VornCoreAuthVector>();
    entry->setAuthValue(Bytes{1});
    record->getHwCheckBuffer().push_back(entry);
    e.confirmSwUpgrade(*record);
    EXPECT_EQ(record->getSwVersion(), 11);
    EXPECT_FALSE(record->getHwCheckBuffer()[0]->getAuthValue());  // no upgrade value was prepared

    // An index of 0 or of 10 and more gives the current one; a confirmation that
    // is not greater leaves the record.
    for (const std::int32_t server : {0, 10, 12}) {
        EngineFixture g;
        g.engine().setAllActionInputRecords({input({{ObjParam::VOMP_VUX_SW_VERSION, server}})});
        g.engine().readVuxSwVersionName();
        auto r = EngineFixture::identity(0);
        g.engine().doInitHwReferenceUpgrade(*r);
        EXPECT_EQ(r->getSwVersion(), 10) << server;
        g.engine().setAllActionInputRecords({input({{ObjParam::VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION, 10}})});
        g.engine().confirmSwUpgrade(*r);
        EXPECT_EQ(r->getSwVersion(), 10);
    }
}

// --- objects

struct RouteRow {
    VornObjectMethod action;
    std::optional<EOPTypeName> sync;  // none: no sync type parameter
    std::optional<std::string> target;
    bool raises = false;
};

TEST(VornCoreEngineTest, ReceivedSynchronisationRecordsReachTheirObjects) {
    using ObjType = EOPTypeName;
    using ObjMethod = VornObjectMethod;
    const std::vector<RouteRow> rows{
        {ObjMethod::EOM_SYNCHRONIZE_XOBJECT, ObjType::EOP_TYPE_2_TEMPLATE, "EOP_TYPE_2_TEMPLATE"},
        {ObjMethod::EOM_SYNCHRONIZE_XOBJECT, ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO, "EOP_TYPE_0_VORN_MGMT"},
        {ObjMethod::EOM_SYNCHRONIZE_XOBJECT, std::nullopt, std::nullopt},
        {ObjMethod::EOM_SYNCHRONIZE_XOBJECT, ObjType::IDO_TYPE_LOCAL_FACTOR_LINK, std::nullopt, true},
        {ObjMethod::VOM_SYNCHRONIZE_REMOVED_VUX, ObjType::EOP_TYPE_1_CRYPTO, "EOP_TYPE_1_CRYPTO"},
        {ObjMethod::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH, ObjType::EOP_TYPE_0_VORN_MGMT, "EOP_TYPE_0_VORN_MGMT"},
        {ObjMethod::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH, ObjType::EOP_TYPE_3_BROWSER_CONTROL, std::nullopt},
        {ObjMethod::VOM_SYNCHRONIZE_NEW_LF, std::nullopt, "EOP_TYPE_0_VORN_MGMT"},
        {ObjMethod::VOM_SYNCHRONIZE_NEW_LF, ObjType::EOP_TYPE_1_CRYPTO, std::nullopt},
        {ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES, ObjType::EOP_TYPE_3_BROWSER_CONTROL, "EOP_TYPE_3_BROWSER_CONTROL"},
        {ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES, ObjType::EOP_TYPE_0_VORN_MGMT, std::nullopt},
        {ObjMethod::VOM_READ, ObjType::EOP_TYPE_1_CRYPTO, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.action.name()) + " " + std::string(row.sync ? row.sync->name() : "none"));
        auto log = std::make_shared<std::vector<std::string>>();
        test::ObjectPortScope scope(log);
        EngineFixture f;
        auto input = std::make_shared<VornCoreActionRecord>();
        input->setAction(row.action);
        if (row.sync) {
            input->setSyncObjectType(*row.sync);
        }
        f.engine().setAllActionInputRecords({input});
        f.engine().setStatusVorn(RetCode::VORN_RC_OK);
        auto record = EngineFixture::identity(0);
        if (row.raises) {
            test::expectUnsupported([&] { f.engine().doUpdateAllObjects(*record, nullptr, true, true); });
            continue;
        }
        f.engine().doUpdateAllObjects(*record, nullptr, true, true);
        std::vector<std::string> expected{"applyReceivedRevocation:primary"};
        if (row.target) {
            expected.push_back("doUpdate:" + *row.target + ":1");
        }
        EXPECT_EQ(*log, expected);
    }
}

TEST(VornCoreEngineTest, AFailedManagementUpdateStopsTheOthersAndASecondaryUpdateOnlyCopies) {
    using ObjType = EOPTypeName;
    auto log = std::make_shared<std::vector<std::string>>();
    test::ObjectPortScope scope(log);
    EngineFixture f;
    const auto sync = [](ObjType type) {
        auto r = std::make_shared<VornCoreActionRecord>();
        r->setAction(VornObjectMethod::EOM_SYNCHRONIZE_XOBJECT);
        r->setSyncObjectType(type);
        return r;
    };
    f.engine().setAllActionInputRecords({sync(ObjType::EOP_TYPE_0_VORN_MGMT), sync(ObjType::EOP_TYPE_1_CRYPTO)});
    f.engine().setStatusVorn(RetCode::VORN_RC_ERR);
    auto record = EngineFixture::identity(0);
    f.engine().doUpdateAllObjects(*record, nullptr, true, true);
    EXPECT_EQ(*log, (std::vector<std::string>{"applyReceivedRevocation:primary", "doUpdate:EOP_TYPE_0_VORN_MGMT:1"}));

    log->clear();
    f.engine().doUpdateAllObjects(*record, nullptr, false, false);
    EXPECT_EQ(*log, std::vector<std::string>{"applyReceivedRevocation:secondary"});
    EXPECT_EQ(f.engine().getAllSecActionInputRecords().size(), 2u);
}

TEST(VornCoreEngineTest, PostponedCallsAreListedOnceAndTakenBackByPair) {
    EngineFixture f;
    VornCoreEngine& e = f.engine();
    using ObjType = EOPTypeName;
    using ObjMethod = VornObjectMethod;
    e.setAokPostponedExtObject(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_INIT);
    e.setAokPostponedExtObject(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_INIT);
    e.setAokPostponedExtObject(ObjType::EOP_TYPE_2_TEMPLATE, ObjMethod::VOM_INIT);
    EXPECT_TRUE(e.isAokPostponedExtObject());
    e.resetAokPostponedExtObject(ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_INIT);
    EXPECT_TRUE(e.isAokPostponedExtObject());
    e.resetAokPostponedExtObject(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_INIT);
    EXPECT_TRUE(e.isAokPostponedExtObject());
    e.resetAokPostponedExtObject(ObjType::EOP_TYPE_2_TEMPLATE, ObjMethod::VOM_INIT);
    EXPECT_FALSE(e.isAokPostponedExtObject());
}

TEST(VornCoreEngineTest, EveryObjectOfTheIdentitySynchronisesThenTheCryptoObjectOnce) {
    auto log = std::make_shared<std::vector<std::string>>();
    test::ObjectPortScope objects(log);
    test::LocalFactorScope factors(log);
    EngineFixture f;
    auto record = EngineFixture::identity(0);
    for (const EOPTypeName type : {EOPTypeName::EOP_TYPE_1_CRYPTO, EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL}) {
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(type);
        record->addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), profile);
    }
    f.engine().doSynchronizeAllObjects(*record, nullptr);
    EXPECT_EQ(*log, (std::vector<std::string>{"prepareSyncLfData", "doSynchronize:EOP_TYPE_3_BROWSER_CONTROL:1",
                                              "doSynchronize:EOP_TYPE_1_CRYPTO:-1"}));
}

// --- off-line references

TEST(VornCoreEngineTest, OffLineReferencesGoFromPendingToValidOrAreDropped) {
    test::HandlersScope supported({test::supports(EOPTypeName::EOP_TYPE_0_VORN_MGMT, VornObjectMethod::VOM_INIT)});
    EngineFixture f(6);
    VornCoreEngine& e = f.engine();
    e.setPrimarySessionKey(Bytes(32, 0x11));
    auto record = EngineFixture::identity(0);
    auto profile = std::make_shared<VornCoreExtObjectProfile>();
    profile->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    record->addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), profile);
    const Bytes secret = bytes("factor secret");
    auto& buffer = record->getOffLineBuffer();

    e.prepareOffLineAuthReference(*record, secret);  // first verification: pending
    ASSERT_EQ(buffer.size(), 1u);
    EXPECT_EQ(buffer[0]->getType(), AuthVectorType::AUTH_VECTOR_ITEM_CORE_NEW_OFF_LINE_AUTH);
    EXPECT_TRUE(e.getActionOutputRecord().isActionParameter(VornObjectParameter::VO_SET_NEW_OFF_LINE_REFERENCE));

    e.prepareOffLineAuthReference(*record, secret);  // still pending: a 16-byte decoy, the item kept
    ASSERT_EQ(e.getInputAuthVector().size(), 1u);
    EXPECT_EQ(e.getInputAuthVector()[0]->getAuthValue()->size(), 16u);
    EXPECT_EQ(buffer.size(), 1u);

    e.confirmOffLineAuthReference(*record);
    EXPECT_EQ(buffer[0]->getType(), AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);
    e.cleanInputAuthVector();
    e.prepareOffLineAuthReference(*record, secret);  // valid: the init secret itself
    ASSERT_EQ(e.getInputAuthVector().size(), 1u);
    EXPECT_EQ(e.getInputAuthVector()[0]->getAuthValue(), VornCoreMath::doOffLineInitSecret(Bytes(32, 0x11), *profile));

    e.confirmOffLineAuthReferenceFailure(*record);  // no pending item: nothing changes
    EXPECT_EQ(buffer.size(), 1u);
    e.newOffLineAuthReference(*record, secret);
    ASSERT_EQ(buffer.size(), 1u);
    EXPECT_EQ(buffer[0]->getType(), AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);

    buffer.clear();
    e.prepareOffLineAuthReference(*record, secret);
    e.confirmOffLineAuthReferenceFailure(*record);
    EXPECT_TRUE(buffer.empty());

    EngineFixture old(5);
    auto untouched = EngineFixture::identity(0);
    old.engine().newOffLineAuthReference(*untouched, secret);
    old.engine().prepareOffLineAuthReference(*untouched, secret);
    EXPECT_TRUE(untouched->getOffLineBuffer().empty());
    EXPECT_TRUE(old.engine().getInputAuthVector().empty());
}

}  // namespace
}  // namespace vorn
