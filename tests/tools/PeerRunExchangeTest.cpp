#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RecordingEnginePorts.h"
#include "RecordingIOEnv.h"
#include "TestRunDriver.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {
namespace {

using test::CallLog;
using test::RecordingIOEnv;
using test::RunOutcome;
using test::TestRunDriver;
using Op = VornPeer::Operation;
using ObjParam = VornObjectParameter;

std::string wire(VornObjectParameter p) { return std::string(*p.getValue()); }
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
PeerParameter parameter(std::string name, std::string_view value) { return PeerParameter{std::move(name), text(value), {}}; }

// A client installation and one peer; each run a new engine at a chosen generation.
struct Installation {
    explicit Installation(PeerSetup setup = {}) : peer(std::move(setup)), sender(std::make_shared<VornPeerSender>(peer)) {}

    RunOutcome run(Op operation) {
        peer.expect(operation);
        TestRunDriver driver(store, io, sender);
        driver.forcedOutVersion = peer.setup().outVersion;
        RunOutcome outcome = driver.run();
        return outcome;
    }
    // A run the peer must see through to its end, with the key it expects.
    void completes(Op operation) {
        const RunOutcome outcome = run(operation);
        ASSERT_FALSE(outcome.error) << *outcome.error << " / " << peer.lastFailure();
        ASSERT_TRUE(peer.completed()) << peer.lastFailure();
        ASSERT_TRUE(outcome.authKey);
        EXPECT_EQ(outcome.authKey, peer.expectedAuthKey());
    }

    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    VornPeer peer;
    std::shared_ptr<VornPeerSender> sender;
};

TEST(PeerRunParameters, TheInitsReplyCarriesTheManagementRecordAndParametersEnciphered) {
    Installation i;
    i.io->pushToken = std::string("push-token-1");
    i.completes(Op::INIT);
    // The name and type of the installation, no colour: enciphered first, with counters 1 and 2.
    ASSERT_TRUE(i.peer.clientManagement());
    EXPECT_EQ((*i.peer.clientManagement())[0], text("My phone"));
    EXPECT_EQ((*i.peer.clientManagement())[1], text("phone"));
    EXPECT_FALSE((*i.peer.clientManagement())[2]);
    const auto& received = i.peer.clientParameters();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].name, wire(ObjParam::VO_PAR_LOCAL_PUSH_NOTIFICATION_TOKEN));
    EXPECT_EQ(received[0].value, text("push-token-1"));
    EXPECT_EQ(received[1].name, wire(ObjParam::VO_PAR_OBJECT_TYPE));
    EXPECT_EQ(received[1].value, text(*EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue()));
    EXPECT_EQ(received[2].name, wire(ObjParam::VOMP_VORN_SW_VERSION));
    EXPECT_EQ(received[2].value, text("10"));

    // An open sends the software version; the record is unchanged, so no management record.
    i.completes(Op::OPEN);
    EXPECT_FALSE(i.peer.clientManagement());
    ASSERT_EQ(i.peer.clientParameters().size(), 3u);
    // A new name of the installation travels in the next open's reply.
    i.io->vornId->setVornName(std::string("My other phone"));
    i.completes(Op::OPEN);
    ASSERT_TRUE(i.peer.clientManagement());
    EXPECT_EQ((*i.peer.clientManagement())[0], text("My other phone"));
}

TEST(PeerRunParameters, AServerOfAnOlderGenerationHasTheHardwareReferenceRenewedOnConfirmation) {
    PeerSetup setup;
    setup.aokParameters = {parameter(wire(ObjParam::VOMP_VUX_SW_VERSION), "7")};
    Installation i(setup);
    i.completes(Op::INIT);
    ASSERT_EQ(i.store->getMemory().size(), 1u);
    const auto record = i.store->getMemory()[0];
    EXPECT_EQ(record->getSwVersion(), 7);
    const OptBytes oldReference = record->getHwCheckBuffer().at(0)->getAuthValue();

    // The open sends the upgrade item; the peer checks it and confirms.
    i.peer.setup().aokParameters = {parameter(wire(ObjParam::VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION), "10"),
                                    parameter(wire(ObjParam::VOMP_VUX_HW_CHECK_REFERENCE_UPGRADE_CONFIRMATION), "")};
    i.completes(Op::OPEN);
    EXPECT_EQ(record->getSwVersion(), 10);
    EXPECT_NE(record->getHwCheckBuffer().at(0)->getAuthValue(), oldReference);

    // The renewed reference is the one the next open sends, with no more upgrade.
    i.peer.setup().aokParameters.clear();
    i.completes(Op::OPEN);
}

TEST(PeerRunParameters, RecordsNumberedInTheirNamesReachTheirObjects) {
    auto log = std::make_shared<std::vector<std::string>>();
    test::ObjectPortScope objects(log);
    Installation i;
    i.completes(Op::INIT);
    const std::string method(*VornObjectMethod(VornObjectMethod::EOM_SYNCHRONIZE_XOBJECT).getValue());
    i.peer.setup().aokParameters = {
        parameter(wire(ObjParam::VO_PAR_ACTION) + "@@@0", method),
        parameter(wire(ObjParam::VO_PAR_SYNC_OBJECT_TYPE) + "@@@0", *EOPTypeName(EOPTypeName::EOP_TYPE_2_TEMPLATE).getValue()),
        parameter(wire(ObjParam::VO_PAR_ACTION) + "@@@1", method),
        parameter(wire(ObjParam::VO_PAR_SYNC_OBJECT_TYPE) + "@@@1", *EOPTypeName(EOPTypeName::EOP_TYPE_1_CRYPTO).getValue()),
    };
    log->clear();
    i.completes(Op::OPEN);
    // The crypto object is updated before the template object.
    EXPECT_EQ(*log, (std::vector<std::string>{"applyReceivedRevocation:primary", "applyReceivedRevocation:primary",
                                              "doUpdate:EOP_TYPE_1_CRYPTO:1", "doUpdate:EOP_TYPE_2_TEMPLATE:1"}));
}

struct PostponedRow {
    const char* name;
    EOPTypeName type;
    VornObjectMethod method;
    std::int32_t version;
    std::optional<std::string> call;  // none: the handler raises the unsupported-feature error
};

class PeerRunPostponed : public ::testing::TestWithParam<PostponedRow> {};

TEST_P(PeerRunPostponed, TheFinalAcknowledgementRunsTheSecondHalf) {
    const PostponedRow row = GetParam();
    auto log = std::make_shared<std::vector<std::string>>();
    test::ObjectPortScope objects(log, [row](test::RecordingObjectPort& port) {
        port.onUpdate = [row](VornCoreRunEngine& engine) {
            dynamic_cast<VornCoreEngine&>(engine).setAokPostponedExtObject(row.type, row.method);
        };
    });
    PeerSetup setup;
    setup.outVersion = row.version;
    Installation i(setup);
    i.completes(Op::INIT);
    log->clear();
    const RunOutcome open = i.run(Op::OPEN);
    if (!row.call) {
        EXPECT_EQ(open.error, std::optional<std::string>("VORN Core - unsupported feature "));
        return;
    }
    ASSERT_FALSE(open.error) << *open.error;
    EXPECT_EQ(std::count(log->begin(), log->end(), *row.call), 1) << ::testing::PrintToString(*log);
}

INSTANTIATE_TEST_SUITE_P(
    PeerRun, PeerRunPostponed,
    ::testing::Values(
        PostponedRow{"ManagementInit", EOPTypeName::EOP_TYPE_0_VORN_MGMT, VornObjectMethod::VOM_INIT, 10,
                     "verifyOrCreateLfOnAck"},
        PostponedRow{"MeetingRoom", EOPTypeName::EOP_TYPE_0_VORN_MGMT, VornObjectMethod::VOM_CREATE_MEETING_ROOM_BY_STORY,
                     10, "takeCreateRoomAnswer"},
        PostponedRow{"VerifyAt7", EOPTypeName::EOP_TYPE_0_VORN_MGMT, VornObjectMethod::VOM_VERIFY_LF, 7,
                     "verifyLfOnAck"},
        PostponedRow{"VerifyAt8", EOPTypeName::EOP_TYPE_0_VORN_MGMT, VornObjectMethod::VOM_VERIFY_LF, 8,
                     "verifyOrCreateLfOnAck"},
        PostponedRow{"LocalLink", EOPTypeName::EOP_TYPE_0_VORN_MGMT, VornObjectMethod::VOM_VORN_LOCAL_LINK, 10,
                     "handSecretToSecondary"},
        PostponedRow{"CryptoWithFactor", EOPTypeName::EOP_TYPE_1_CRYPTO,
                     VornObjectMethod::VOM_AUTHENTICATED_ENCRYPT_WITH_LF, 10, "verifyOrCreateLfOnAck"},
        PostponedRow{"TemplateInit", EOPTypeName::EOP_TYPE_2_TEMPLATE, VornObjectMethod::VOM_INIT, 10, "createTemplateInitFactors"},
        PostponedRow{"BrowserControlInit", EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL, VornObjectMethod::VOM_INIT, 10,
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// What binds the client beyond the new identity waits for the server's
// confirmation: the replica factor and the map synchronisation of an init, the
// home reset and renewal of a re-init. The server revokes the replica factor
// with the re-init's second message, so the client's removal does not wait.
struct CommitRow {
    const char* name;
    Op operation;
    bool confirmed;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

class PeerRunCommit : public ::testing::TestWithParam<CommitRow> {};

TEST_P(PeerRunCommit, OnlyAConfirmedIdentityChangesWhatElseTheClientHolds) {
    const CommitRow row = GetParam();
    auto log = std::make_shared<std::vector<std::string>>();
    test::ObjectPortScope objects(log);
    test::LocalFactorScope factors(log, {true, true, std::nullopt, {}, {}, {}, true});
    Installation i;
    if (row.operation == Op::REINIT) {
        i.completes(Op::INIT);
    }
    i.peer.setup().ii3Status = row.confirmed ? "OK" : "ERR";
    i.peer.setup().ri3Status = row.confirmed ? "OK" : "ERR";
    log->clear();
    const RunOutcome outcome = i.run(row.operation);
    ASSERT_FALSE(outcome.error) << *outcome.error;
    for (const auto& call : row.present) {
        EXPECT_NE(std::find(log->begin(), log->end(), call), log->end()) << call;
    }
    for (const auto& call : row.absent) {
        EXPECT_EQ(std::find(log->begin(), log->end(), call), log->end()) << call;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PeerRun, PeerRunCommit,
    ::testing::Values(
        CommitRow{"InitConfirmed", Op::INIT, true, {"createReplicaFactor:init", "syncVornMaps", "setHomeVux"}, {}},
        CommitRow{"InitNotConfirmed", Op::INIT, false, {"setHomeVux", "setLfSupport"},
                  {"createReplicaFactor:init", "syncVornMaps"}},
        CommitRow{"ReinitConfirmed", Op::REINIT, true,
                  {"removeMyReplicaFactor:final", "resetMyHomeVux", "createReplicaFactor:reinit", "removeServiceProvider",
                   "syncVornMaps"},
                  {}},
        CommitRow{"ReinitNotConfirmed", Op::REINIT, false, {"writeVuxMap", "removeMyReplicaFactor:final"},
                  {"resetMyHomeVux", "createReplicaFactor:reinit", "removeServiceProvider", "syncVornMaps"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Received key material goes to the entropy pool; a pool that refuses it
// never costs the exchange its key.
TEST(PeerRunEntropy, AFailingPoolNeverSpoilsTheSessionKey) {
    for (const auto& [variant, agreement] :
         std::vector<std::pair<APTypeName, std::string>>{{APTypeName::AP_4_UKP, "DH/AES/CBC/PKCS5Padding"},
                                                         {APTypeName::AP_5_UKP2, "ECDH/AES/CBC/PKCS5Padding"},
                                                         {APTypeName::AP_6_UKP3, "ECDH/AES/CBC/PKCS5Padding"}}) {
        SCOPED_TRACE(std::string(variant.name()));
        PeerSetup setup;
        setup.variant = variant;
        setup.keyAgreement = agreement;
        Installation i(setup);
        i.io->entropyFails = true;
        i.completes(Op::INIT);
        i.completes(Op::OPEN);
        EXPECT_GT(i.io->entropyFeeds, 0);
        EXPECT_TRUE(i.io->warnings.empty());
    }
}

TEST(PeerRunDuplicates, ASecondInitForAHeldIdentityIsAnsweredAsDuplicate) {
    Installation i;
    i.completes(Op::INIT);
    const RunOutcome again = i.run(Op::INIT);
    EXPECT_FALSE(again.authKey);
    EXPECT_EQ(i.peer.clientStatus(), std::optional<std::string>("DI"));
    EXPECT_EQ(i.store->getMemory().size(), 1u);

    // A revoked identity is answered with its uid and "PIR" at an open.
    i.store->getMemory()[0]->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_REVOKED);
    const RunOutcome open = i.run(Op::OPEN);
    EXPECT_FALSE(open.authKey);
    EXPECT_EQ(i.peer.clientStatus(), std::optional<std::string>("PIR"));
}

}  // namespace
}  // namespace vorn
