/*
 * Runs init, open, change, re-change and erase through the public entry against peers of versions
 * 6 to 11, checking the final action returned, the stored identity and the peer's own view. The
 * fixture sets the engine and a recording sleeper in static references before each test and clears
 * them afterwards. Store and IO environment carry the identity from run to run, so INIT must
 * precede the other operations, and one peer has to serve all runs of a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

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
using FinalActType = VornFinalActionType;

// Whole runs through the public entry and the run driver against the peer,
// for the generations whose servers must name the final action.
class PeerRunDriverGenerations : public ::testing::TestWithParam<std::int32_t> {
protected:
    PeerRunDriverGenerations() {
        VornCoreEngine::install();
        VornCoreMath::sleeper.set(sleeper);
    }
    // The references are static and outlive the fixture; left set, they would hand this test's
    // engine and sleeper to the next test in the process.
    ~PeerRunDriverGenerations() override {
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }

    VornCoreResult run(VornPeer& peer, VornPeer::Operation operation) {
        return test::runThroughTheEntry(peer, operation, store, io);
    }

    // With these two statuses from the server, the tests below expect a completed run to end in
    // BACK_TO_CALLER.
    static PeerSetup setupAt(std::int32_t version) {
        PeerSetup setup;
        setup.outVersion = version;
        setup.aokStatus = "CC_BCL";
        setup.finalReturnStatus = "CC_BCL";
        return setup;
    }

    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
};

TEST_P(PeerRunDriverGenerations, InitOpenChangeAndEraseEndWithTheServersFinalAction) {
    VornPeer peer(setupAt(GetParam()));
    // The peer is captured by reference and reports on its latest run, so this has to be called
    // before another run starts.
    const auto expectDone = [&](const VornCoreResult& r, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(peer.completed()) << peer.lastFailure();
        EXPECT_EQ(r.getVornFinalAction(), std::optional<VornFinalActionType>(FinalActType::BACK_TO_CALLER));
        EXPECT_EQ(r.getAuthKey(), peer.expectedAuthKey());
    };
    expectDone(run(peer, VornPeer::Operation::INIT), "init");
    ASSERT_EQ(store->getMemory().size(), 1u);
    const auto open = run(peer, VornPeer::Operation::OPEN);
    expectDone(open, "open");
    // The key comparison in expectDone also holds when both sides have none, so the open must show
    // that it really produced one.
    EXPECT_TRUE(open.getAuthKey());
    const Bytes uid = *store->getMemory()[0]->getUid();
    expectDone(run(peer, VornPeer::Operation::CHANGE), "change");
    EXPECT_NE(*store->getMemory()[0]->getUid(), uid);
    expectDone(run(peer, VornPeer::Operation::OPEN), "open after the change");
    expectDone(run(peer, VornPeer::Operation::ERASE), "erase");
    // An erase keeps the record in the store and only marks it as removed.
    EXPECT_EQ(store->getMemory()[0]->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    EXPECT_TRUE(io->warnings.empty());
}

// A re-change at every generation: the server takes its first reply only
// with the input type from generation 7, and the renewed identity opens.
TEST_P(PeerRunDriverGenerations, AReChangeGoesThroughAndTheRenewedIdentityOpens) {
    VornPeer peer(setupAt(GetParam()));
    run(peer, VornPeer::Operation::INIT);
    ASSERT_TRUE(peer.completed()) << peer.lastFailure();
    ASSERT_EQ(store->getMemory().size(), 1u);
    // Copied by value, so the comparison after the re-change does not depend on what happens to
    // the old record.
    const Bytes uid = *store->getMemory()[0]->getUid();
    // Four uses left: out of the range in which it is simply used.
    store->getMemory()[0]->getSecurityProfile()->setValidityCount(4);
    const auto rechange = run(peer, VornPeer::Operation::RECHANGE);
    EXPECT_TRUE(peer.completed()) << peer.lastFailure();
    EXPECT_EQ(rechange.getVornFinalAction(), std::optional<VornFinalActionType>(FinalActType::BACK_TO_CALLER));
    EXPECT_NE(*store->getMemory()[0]->getUid(), uid);
    const auto open = run(peer, VornPeer::Operation::OPEN);
    EXPECT_TRUE(peer.completed()) << peer.lastFailure();
    EXPECT_EQ(open.getAuthKey(), peer.expectedAuthKey());
}

TEST_P(PeerRunDriverGenerations, AnExThatDoesNotOpenEndsTheRunAsAnError) {
    PeerSetup setup = setupAt(GetParam());
    setup.variant = APTypeName::AP_4_UKP;
    VornPeer peer(setup);
    // Requires that init produced a key, so that the failure below can only come from the open.
    ASSERT_FALSE(run(peer, VornPeer::Operation::INIT).getAuthKey() == std::nullopt) << peer.lastFailure();
    peer.setup().tamper = {PeerSetup::Tamper::EX};
    peer.setup().answerDespiteFailure = true;
    const auto open = run(peer, VornPeer::Operation::OPEN);
    // The setup still carries the statuses that lead to BACK_TO_CALLER, but a failure at the
    // client must win over them.
    EXPECT_EQ(open.getVornFinalAction(), std::optional<VornFinalActionType>(FinalActType::ERROR_PROCESSOR_CONTROL));
    EXPECT_FALSE(open.getAuthKey());
    // The server hears of the failure.
    EXPECT_EQ(peer.clientStatus(), std::optional<std::string>("ERR"));
}

// The run starts as an open, yet the erase counts as its regular completion: the final action is
// the usual one, and peer and client both mark the identity as gone.
TEST_P(PeerRunDriverGenerations, AServerMayEraseTheIdentityInPlaceOfTheOpensSecondStep) {
    VornPeer peer(setupAt(GetParam()));
    run(peer, VornPeer::Operation::INIT);
    ASSERT_TRUE(peer.completed()) << peer.lastFailure();
    // Switched on after INIT, so only the open is diverted.
    peer.setup().eraseInsteadOfNext = true;
    const auto open = run(peer, VornPeer::Operation::OPEN);
    EXPECT_TRUE(peer.completed()) << peer.lastFailure();
    EXPECT_TRUE(peer.identities()[0].erased);
    EXPECT_EQ(open.getVornFinalAction(), std::optional<VornFinalActionType>(FinalActType::BACK_TO_CALLER));
    EXPECT_EQ(store->getMemory()[0]->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
}

// Each value reaches the peer as outVersion through setupAt. Four tests over six values give 24
// cases, with suffixes such as Generation6.
INSTANTIATE_TEST_SUITE_P(PeerRun, PeerRunDriverGenerations, ::testing::Values(6, 7, 8, 9, 10, 11),
                         [](const auto& info) { return "Generation" + std::to_string(info.param); });

}  // namespace
}  // namespace vorn
