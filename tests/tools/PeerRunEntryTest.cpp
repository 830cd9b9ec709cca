#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PeerEntryRun.h"
#include "RecordingIOEnv.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/run/VornCoreEngine.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "env/VornCorePublic.h"
#include "platform/run/RecordingSleeper.h"

namespace vorn {
namespace {

using test::RecordingIOEnv;

// Whole runs through the public entry and the run driver, with the protocol
// engine, against the test peer.
class PeerRunThroughTheEntry : public ::testing::Test {
protected:
    PeerRunThroughTheEntry() {
        VornCoreEngine::install();
        VornCoreMath::sleeper.set(sleeper);
    }
    ~PeerRunThroughTheEntry() override {
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }

    VornCoreResult run(VornPeer& peer, VornPeer::Operation operation) {
        return test::runThroughTheEntry(peer, operation, store, io);
    }

    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
};

TEST_F(PeerRunThroughTheEntry, AnInitAndAnOpenEndWithTheServersFinalActionAndItsKey) {
    // A server of generation 5: its final status "OK" asks for the compatible
    // final action, with return name and key.
    PeerSetup setup;
    setup.outVersion = 5;
    VornPeer peer(setup);

    const auto init = run(peer, VornPeer::Operation::INIT);
    ASSERT_TRUE(peer.completed()) << peer.lastFailure();
    EXPECT_EQ(init.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::VERSION_3_1_COMPATIBILITY));
    EXPECT_EQ(init.getAuthKey(), peer.expectedAuthKey());
    EXPECT_EQ(init.getVornReturnName(), setup.returnName);
    ASSERT_EQ(store->getMemory().size(), 1u);

    const auto open = run(peer, VornPeer::Operation::OPEN);
    ASSERT_TRUE(peer.completed()) << peer.lastFailure();
    EXPECT_EQ(open.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::VERSION_3_1_COMPATIBILITY));
    ASSERT_TRUE(open.getAuthKey());
    EXPECT_EQ(open.getAuthKey(), peer.expectedAuthKey());
    EXPECT_NE(open.getAuthKey(), init.getAuthKey());
    EXPECT_EQ(open.getAuthId(), OptBytes(Bytes{'a', 'u', 't', 'h', '-', '7'}));
    EXPECT_TRUE(io->warnings.empty());
    EXPECT_FALSE(VornCorePublic::isAuthLocked());
}

TEST_F(PeerRunThroughTheEntry, AServerThatRefusesEndsTheRunWithItsErrorEnd) {
    PeerSetup setup;
    setup.refuseWith = "LI";
    VornPeer peer(setup);
    const auto result = run(peer, VornPeer::Operation::INIT);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::NOTHING_TO_DO));
    EXPECT_FALSE(result.getAuthKey());
    EXPECT_TRUE(store->getMemory().empty());
}

// A second init for a held identity: the client answers "DI", the peer ends
// the exchange with that status and no final status of its own. From
// generation 7 on such an error end names no final action; the screens still
// learn how the run ended, with the duplicate's own message.
TEST_F(PeerRunThroughTheEntry, ASecondInitForAHeldIdentityEndsWithTheDuplicateMessage) {
    for (const int generation : {7, 10}) {
        SCOPED_TRACE(generation);
        PeerSetup setup;
        setup.outVersion = generation;
        VornPeer peer(setup);
        store = std::make_shared<VornCoreInMemoryStore>();
        io = std::make_shared<RecordingIOEnv>();
        run(peer, VornPeer::Operation::INIT);
        ASSERT_TRUE(peer.completed()) << peer.lastFailure();
        io->finished.clear();

        const auto again = run(peer, VornPeer::Operation::INIT);
        EXPECT_EQ(peer.clientStatus(), std::optional<std::string>("DI"));
        EXPECT_EQ(again.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::ERROR_PROCESSOR_CONTROL));
        EXPECT_FALSE(again.getAuthKey());
        EXPECT_EQ(io->finished, (std::vector<VornCoreMessageCode>{VornCoreMessageCode::DUPLICIT_IDENTITY}));
        EXPECT_EQ(store->getMemory().size(), 1u);
    }
}

// Fields the peer's hook changes before the peer signs the reply: the
// client's checks hold, and the run ends on the changed values.
TEST_F(PeerRunThroughTheEntry, FieldsChangedBeforeTheSignatureReachTheResult) {
    using Op = VornPeer::Operation;
    using Action = VornFinalActionType;
    const std::string name = "https://peer.example/elsewhere?x=%00#y";
    // The provider's id in another case: the client takes it as the same
    // provider, and the signature covers the id as it was sent.
    const std::string otherCase = "PEER.Example";
    struct Case {
        Op operation;
        std::string message, field, value;
        Action action;
        std::optional<std::string> returnName;  // the setup's when unchanged
        bool key;
        IdRecordStatusType status = IdRecordStatusType::ID_RECORD_STATUS_ON;  // of the held identity, after the run
    } cases[] = {
        {Op::INIT, "ii1", "displayNameSp", "Other \xe2\x80\x93 <Name>", Action::BACK_TO_CALLER, std::nullopt, true},
        {Op::INIT, "ii1", "displayIconSp", "\xff\xd8\xff", Action::BACK_TO_CALLER, std::nullopt, true},
        // The init's acknowledgement names the run's return name after the third message.
        {Op::INIT, "ii3", "vornReturnName", name, Action::BACK_TO_CALLER, std::nullopt, true},
        {Op::INIT, "aok", "vornReturnName", name, Action::BACK_TO_CALLER, name, true},
        {Op::INIT, "ii3", "returnStatus", "CC_OUR", Action::OPEN_URL, std::nullopt, true},
        {Op::OPEN, "aok", "vornReturnName", name, Action::BACK_TO_CALLER, name, true},
        {Op::OPEN, "aok", "returnStatus", "CC_CVG", Action::USE_VORN_GUI, std::nullopt, true},
        {Op::OPEN, "iu2", "spId", otherCase, Action::BACK_TO_CALLER, std::nullopt, true},
        {Op::ERASE, "ie2", "spId", otherCase, Action::BACK_TO_CALLER, std::nullopt, true,
         IdRecordStatusType::ID_RECORD_STATUS_REMOVED},
        {Op::CHANGE, "ic2", "spId", otherCase, Action::BACK_TO_CALLER, std::nullopt, true},
        {Op::CHANGE, "ic2", "displayNameSp", "Other \xe2\x80\x93 <Name>", Action::BACK_TO_CALLER, std::nullopt, true},
        {Op::CHANGE, "ic2", "displayIconSp", "\xff\xd8\xff", Action::BACK_TO_CALLER, std::nullopt, true},
        {Op::CHANGE, "ic2", "statusSp", "HAR", Action::BACK_TO_CALLER, std::nullopt, true},
        // The change's final status: not taken, the held identity stays as it was.
        {Op::CHANGE, "ic3", "statusSp", "KO", Action::BACK_TO_CALLER, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + "." + c.field);
        PeerSetup setup = PeerSetup::backToCaller();
        setup.changeVariant = APTypeName::AP_5_UKP2;
        VornPeer peer(setup);
        bool armed = false;  // only in the run under test
        bool changed = false;
        peer.setFieldHook([&](std::string_view message, std::string_view field, Bytes& value) {
            if (armed && message == c.message && field == c.field) {
                value.assign(c.value.begin(), c.value.end());
                changed = true;
            }
        });
        auto held = std::make_shared<VornCoreInMemoryStore>();
        if (c.operation != Op::INIT) {
            test::runThroughTheEntry(peer, Op::INIT, held, io);
            ASSERT_TRUE(peer.completed()) << peer.lastFailure();
        }
        const OptBytes uidBefore =
            held->getMemory().empty() ? OptBytes() : held->getMemory().front()->getUid();
        armed = true;
        const auto result = test::runThroughTheEntry(peer, c.operation, held, io);
        EXPECT_TRUE(changed);
        ASSERT_TRUE(peer.completed()) << peer.lastFailure();
        EXPECT_FALSE(peer.clientStatus());
        ASSERT_EQ(held->getMemory().size(), 1u);
        EXPECT_EQ(held->getMemory().front()->getIdStatus(), c.status);
        if (c.operation == Op::CHANGE) {
            // The new identity takes the old one's place only on a final "OK".
            EXPECT_EQ(held->getMemory().front()->getUid() == uidBefore, c.message == "ic3");
        }
        EXPECT_EQ(result.getVornFinalAction(), std::optional<Action>(c.action));
        if (c.action != Action::USE_VORN_GUI) {
            EXPECT_EQ(result.getVornReturnName(), c.returnName ? c.returnName : setup.returnName);
        }
        ASSERT_EQ(result.getAuthKey().has_value(), c.key);
        EXPECT_EQ(result.getAuthKey(), peer.expectedAuthKey());
    }
}

}  // namespace
}  // namespace vorn
