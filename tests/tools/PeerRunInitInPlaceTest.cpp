#include <gtest/gtest.h>

#include <memory>
#include <string>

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
using RecStatus = IdRecordStatusType;
using At = PeerSetup::InitInstead;

// A server that answers an open, a change, an extended use or an erase with
// the first message of a new init: whole runs through the public entry and the
// run driver against the peer, in the test's process.
class PeerRunInitInPlace : public ::testing::Test {
protected:
    PeerRunInitInPlace() {
        VornCoreEngine::install();
        VornCoreMath::sleeper.set(sleeper);
    }
    ~PeerRunInitInPlace() override {
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }

    VornCoreResult run(VornPeer& peer, VornPeer::Operation operation) {
        peer.expect(operation);
        VornCorePublic entry(0, VornCoreEnv(store, io));
        VornCoreInput input;
        input.setAuthId(Bytes{'a', 'u', 't', 'h', '-', '1', '4'});
        input.setVuxUrl(std::string("https://peer.example/VUX/services/R3"));
        return entry.start(std::make_shared<VornPeerSender>(peer), input, VornInputType::VORN_INP_TYPE_QR_CODE);
    }

    // A peer of this generation holding one identity the client holds too.
    std::unique_ptr<VornPeer> initialised(std::int32_t version) {
        PeerSetup setup;
        setup.outVersion = version;
        // The final action the client is to take (servers from generation 6 must name it).
        setup.aokStatus = "CC_BCL";
        setup.finalReturnStatus = "CC_BCL";
        auto peer = std::make_unique<VornPeer>(setup);
        run(*peer, VornPeer::Operation::INIT);
        EXPECT_TRUE(peer->completed()) << peer->lastFailure();
        EXPECT_EQ(store->getMemory().size(), 1U);
        return peer;
    }

    void revoke() { store->getMemory().at(0)->setIdStatus(RecStatus::ID_RECORD_STATUS_REVOKED); }
    Bytes uidAt(std::size_t i) const { return *store->getMemory().at(i)->getUid(); }
    RecStatus statusAt(std::size_t i) const { return store->getMemory().at(i)->getIdStatus(); }

    // The client took the server's new identity beside the old one, holds the
    // key the server expects, and the new identity opens.
    void expectRenewed(VornPeer& peer, const VornCoreResult& result, RecStatus oldStatus) {
        ASSERT_TRUE(peer.completed()) << peer.lastFailure();
        ASSERT_EQ(store->getMemory().size(), 2U);
        EXPECT_EQ(statusAt(0), oldStatus);
        EXPECT_EQ(statusAt(1), RecStatus::ID_RECORD_STATUS_ON);
        ASSERT_EQ(peer.identities().size(), 2U);
        EXPECT_EQ(uidAt(1), peer.identities()[1].uid);
        EXPECT_NE(uidAt(1), uidAt(0));
        ASSERT_TRUE(result.getAuthKey());
        EXPECT_EQ(result.getAuthKey(), peer.expectedAuthKey());
        const VornCoreResult open = run(peer, VornPeer::Operation::OPEN);
        EXPECT_TRUE(peer.completed()) << peer.lastFailure();
        EXPECT_EQ(peer.identities()[1].opens, 1);
        ASSERT_TRUE(open.getAuthKey());
        EXPECT_EQ(open.getAuthKey(), peer.expectedAuthKey());
    }

    // Nothing of the client's identities changed and it holds no key.
    void expectKept(const VornCoreResult& result, const Bytes& uid) {
        ASSERT_EQ(store->getMemory().size(), 1U);
        EXPECT_EQ(uidAt(0), uid);
        EXPECT_FALSE(result.getAuthKey());
    }

    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
};

TEST_F(PeerRunInitInPlace, ARevokedIdentityIsRenewedInPlaceOfTheOpen) {
    for (const std::int32_t version : {5, 6, 10}) {
        SCOPED_TRACE(version);
        store->getMemory().clear();
        auto peer = initialised(version);
        revoke();
        peer->setup().initInsteadOfNext = At::AFTER_FIRST_REPLY;
        const VornCoreResult renewal = run(*peer, VornPeer::Operation::OPEN);
        expectRenewed(*peer, renewal, RecStatus::ID_RECORD_STATUS_REVOKED);
    }
}

TEST_F(PeerRunInitInPlace, AnIdentityInUseIsNotInitialisedAgain) {
    auto peer = initialised(10);
    const Bytes uid = uidAt(0);
    peer->setup().initInsteadOfNext = At::AFTER_FIRST_REPLY;
    const VornCoreResult result = run(*peer, VornPeer::Operation::OPEN);
    // The client names the identity it holds.
    EXPECT_EQ(peer->clientStatus(), std::optional<std::string>("DI"));
    expectKept(result, uid);
    EXPECT_EQ(statusAt(0), RecStatus::ID_RECORD_STATUS_ON);
    EXPECT_EQ(peer->identities().size(), 1U);
}

TEST_F(PeerRunInitInPlace, ARevokedIdentityIsRenewedInPlaceOfTheChangeFromGenerationSix) {
    for (const std::int32_t version : {5, 6, 10}) {
        SCOPED_TRACE(version);
        store->getMemory().clear();
        auto peer = initialised(version);
        const Bytes uid = uidAt(0);
        revoke();
        peer->setup().initInsteadOfNext = At::AFTER_FIRST_REPLY;
        const VornCoreResult result = run(*peer, VornPeer::Operation::CHANGE);
        if (version >= 6) {
            expectRenewed(*peer, result, RecStatus::ID_RECORD_STATUS_REVOKED);
        } else {
            // An older server's init there is not one the client follows.
            expectKept(result, uid);
            EXPECT_EQ(statusAt(0), RecStatus::ID_RECORD_STATUS_REVOKED);
            EXPECT_EQ(peer->identities().size(), 1U);
        }
    }
}

TEST_F(PeerRunInitInPlace, AnInitBesideTheChangesConfirmation) {
    // Below generation 10 the client confirms the change; from 10 it takes up
    // the init, which may not replace an identity in use: the old one stays.
    for (const std::int32_t version : {9, 10}) {
        SCOPED_TRACE(version);
        store->getMemory().clear();
        auto peer = initialised(version);
        const Bytes uid = uidAt(0);
        peer->setup().initInsteadOfNext = At::AFTER_SECOND_REPLY;
        const VornCoreResult result = run(*peer, VornPeer::Operation::CHANGE);
        ASSERT_EQ(store->getMemory().size(), 1U);
        EXPECT_EQ(statusAt(0), RecStatus::ID_RECORD_STATUS_ON);
        if (version < 10) {
            EXPECT_TRUE(peer->completed()) << peer->lastFailure();
            EXPECT_NE(uidAt(0), uid);
            EXPECT_EQ(uidAt(0), peer->identities()[0].uid);
            EXPECT_EQ(result.getAuthKey(), peer->expectedAuthKey());
            EXPECT_EQ(peer->identities().size(), 1U);
        } else {
            // The client went through the init with the server, then refused to store it.
            EXPECT_EQ(peer->identities().size(), 2U);
            expectKept(result, uid);
            EXPECT_EQ(peer->clientStatus(), std::optional<std::string>("ERR"));
        }
    }
}

TEST_F(PeerRunInitInPlace, AnInitInPlaceOfTheOpensAcknowledgement) {
    // Below generation 10 the client ends on the answer without a key; from
    // 10 it takes up the init, which may not replace the identity in use.
    for (const std::int32_t version : {9, 10}) {
        SCOPED_TRACE(version);
        store->getMemory().clear();
        auto peer = initialised(version);
        const Bytes uid = uidAt(0);
        peer->setup().initInsteadOfNext = At::AFTER_SECOND_REPLY;
        const VornCoreResult result = run(*peer, VornPeer::Operation::OPEN);
        expectKept(result, uid);
        EXPECT_EQ(statusAt(0), RecStatus::ID_RECORD_STATUS_ON);
        EXPECT_EQ(peer->identities()[0].opens, 1);
        EXPECT_EQ(peer->identities().size(), version >= 10 ? 2U : 1U);
    }
}

TEST_F(PeerRunInitInPlace, AnErasedIdentityIsInitialisedAnewInTheSameRunFromGenerationSix) {
    for (const std::int32_t version : {5, 6, 10}) {
        SCOPED_TRACE(version);
        store->getMemory().clear();
        auto peer = initialised(version);
        peer->setup().initInsteadOfNext = At::AFTER_ERASE;
        const VornCoreResult result = run(*peer, VornPeer::Operation::ERASE);
        EXPECT_TRUE(peer->identities()[0].erased);
        EXPECT_EQ(statusAt(0), RecStatus::ID_RECORD_STATUS_REMOVED);
        if (version >= 6) {
            expectRenewed(*peer, result, RecStatus::ID_RECORD_STATUS_REMOVED);
        } else {
            EXPECT_EQ(store->getMemory().size(), 1U);
            EXPECT_EQ(peer->identities().size(), 1U);
        }
    }
}

TEST_F(PeerRunInitInPlace, AnExtendedUseGoesOnWithTheRenewedIdentity) {
    for (const std::int32_t version : {6, 10}) {
        SCOPED_TRACE(version);
        store->getMemory().clear();
        auto peer = initialised(version);
        revoke();
        peer->setup().initInsteadOfNext = At::AFTER_FIRST_REPLY;
        const VornCoreResult result = run(*peer, VornPeer::Operation::EXUSE);
        ASSERT_TRUE(peer->completed()) << peer->lastFailure();
        ASSERT_EQ(store->getMemory().size(), 2U);
        EXPECT_EQ(statusAt(0), RecStatus::ID_RECORD_STATUS_REVOKED);
        EXPECT_EQ(statusAt(1), RecStatus::ID_RECORD_STATUS_ON);
        ASSERT_EQ(peer->identities().size(), 2U);
        EXPECT_EQ(uidAt(1), peer->identities()[1].uid);
        // The extended use that followed the init worked on the new identity.
        ASSERT_TRUE(result.getAuthKey());
        EXPECT_EQ(result.getAuthKey(), peer->expectedAuthKey());
    }
}

}  // namespace
}  // namespace vorn
