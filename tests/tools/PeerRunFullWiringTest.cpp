#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "FileInstallation.h"
#include "PeerEntryRun.h"
#include "RecordingIOEnv.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "env/VornCorePublic.h"
#include "localfactor/VornLocalFactorMain.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/run/RecordingSleeper.h"

namespace vorn {
namespace {

using test::RecordingIOEnv;

// The id under which the peer asks the client to keep its replica factor.
constexpr std::int32_t REFERENCE_ID = 7;

// Whole runs of the client as the program wires it (engine, extension-object
// handlers, local-factor manager) through the public entry against the peer
// of the current generation, which asks for the caller's page and names the
// replica factor's reference in the init's confirmation, as a server of this
// generation does.
class PeerRunWithFactors : public ::testing::Test {
protected:
    PeerRunWithFactors() : peer(currentServer()) {
        VornCoreEngine::install();
        VornCoreExtObjectSet::install();
        VornLocalFactorMain::install();
        VornCoreMath::sleeper.set(sleeper);
        // The user's local-factor memory, as the store makes it on a first start.
        auto memory = std::make_shared<VornLocalFactorMemRecord>();
        memory->setUserId(0);
        store->getLf().push_back(std::move(memory));
        peer.setup().nameReplicaFactorReference(REFERENCE_ID);
    }
    ~PeerRunWithFactors() override {
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExtObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }

    VornCoreResult run(VornPeer::Operation operation) {
        return test::runThroughTheEntry(peer, operation, store, io);
    }

    // The client's replica-factor reference for the peer, none without one.
    std::shared_ptr<VornLocalFactorProviderRecord> replicaReference() const { return test::replicaReferenceIn(*store); }

    static PeerSetup currentServer() { return PeerSetup::backToCaller(); }

    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    VornPeer peer;
};

const std::optional<VornFinalActionType> BACK = VornFinalActionType::BACK_TO_CALLER;

TEST_F(PeerRunWithFactors, AnInitAndTwoOpensSucceedWithTheReplicaFactorsVector) {
    const VornCoreResult init = run(VornPeer::Operation::INIT);
    ASSERT_TRUE(peer.completed()) << peer.lastFailure();
    EXPECT_EQ(init.getVornFinalAction(), BACK);
    EXPECT_EQ(init.getAuthKey(), peer.expectedAuthKey());
    ASSERT_EQ(store->getMemory().size(), 1u);
    // The client made its replica factor at the init, under the id the peer named.
    const auto reference = replicaReference();
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->getReferenceId(), REFERENCE_ID);
    ASSERT_TRUE(reference->getReferenceAuthValue());

    for (int use = 1; use <= 2; ++use) {
        SCOPED_TRACE(use);
        const VornCoreResult open = run(VornPeer::Operation::OPEN);
        ASSERT_TRUE(peer.completed()) << peer.lastFailure();
        EXPECT_TRUE(peer.lastFailure().empty()) << peer.lastFailure();
        EXPECT_EQ(open.getVornFinalAction(), BACK);
        ASSERT_TRUE(open.getAuthKey());
        EXPECT_EQ(open.getAuthKey(), peer.expectedAuthKey());
        EXPECT_NE(open.getAuthKey(), init.getAuthKey());
    }
    EXPECT_TRUE(io->warnings.empty());
}

TEST_F(PeerRunWithFactors, AReinitRenewsTheReplicaFactorAndTheNextOpenProvesTheNewOne) {
    run(VornPeer::Operation::INIT);
    ASSERT_TRUE(peer.completed()) << peer.lastFailure();
    const Bytes first = *replicaReference()->getReferenceAuthValue();

    const VornCoreResult reinit = run(VornPeer::Operation::REINIT);
    ASSERT_TRUE(peer.completed()) << peer.lastFailure();
    EXPECT_EQ(reinit.getAuthKey(), peer.expectedAuthKey());
    // The same server's factor, keyed from the re-init's session.
    const auto renewed = replicaReference();
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(renewed->getReferenceId(), REFERENCE_ID);
    ASSERT_TRUE(renewed->getReferenceAuthValue());
    EXPECT_NE(*renewed->getReferenceAuthValue(), first);

    const VornCoreResult open = run(VornPeer::Operation::OPEN);
    ASSERT_TRUE(peer.completed()) << peer.lastFailure();
    EXPECT_EQ(open.getVornFinalAction(), BACK);
    ASSERT_TRUE(open.getAuthKey());
    EXPECT_EQ(open.getAuthKey(), peer.expectedAuthKey());
}

// Every exchange with an identity in use carries the replica factor's proof.
struct Use {
    const char* name;
    VornPeer::Operation operation;
};

class PeerRunWithFactorsUse : public PeerRunWithFactors, public ::testing::WithParamInterface<Use> {};

TEST_P(PeerRunWithFactorsUse, SucceedsAfterTheInit) {
    run(VornPeer::Operation::INIT);
    ASSERT_TRUE(peer.completed()) << peer.lastFailure();
    run(GetParam().operation);
    EXPECT_TRUE(peer.completed()) << peer.lastFailure();
    EXPECT_TRUE(peer.lastFailure().empty()) << peer.lastFailure();
}

INSTANTIATE_TEST_SUITE_P(PeerRun, PeerRunWithFactorsUse,
                         ::testing::Values(Use{"Open", VornPeer::Operation::OPEN},
                                           Use{"Change", VornPeer::Operation::CHANGE},
                                           Use{"Erase", VornPeer::Operation::ERASE}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the client sends for its replica factor, damaged in its store.
struct Damage {
    const char* name;
    void (*apply)(VornLocalFactorProviderRecord&);
};

class PeerRunWithDamagedReplicaFactor : public PeerRunWithFactors, public ::testing::WithParamInterface<Damage> {};

TEST_P(PeerRunWithDamagedReplicaFactor, TheOpenIsRefused) {
    run(VornPeer::Operation::INIT);
    ASSERT_TRUE(peer.completed()) << peer.lastFailure();
    const auto reference = replicaReference();
    ASSERT_NE(reference, nullptr);
    GetParam().apply(*reference);

    const VornCoreResult open = run(VornPeer::Operation::OPEN);
    EXPECT_FALSE(peer.completed());
    EXPECT_EQ(peer.lastFailure(), "a vector MAC of the open reply does not hold");
    EXPECT_NE(open.getVornFinalAction(), BACK);
    EXPECT_FALSE(open.getAuthKey());
}

INSTANTIATE_TEST_SUITE_P(
    PeerRun, PeerRunWithDamagedReplicaFactor,
    ::testing::Values(Damage{"AnotherValue",
                             [](VornLocalFactorProviderRecord& r) {
                                 Bytes value = *r.getReferenceAuthValue();
                                 value.front() ^= 0x01;
                                 r.setReferenceAuthValue(value);
                             }},
                      Damage{"AnotherReferenceId",
                             [](VornLocalFactorProviderRecord& r) { r.setReferenceId(REFERENCE_ID + 1); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
