/*
 * Drives whole change and re-change exchanges between one client store and one test peer, then
 * checks which identity the store holds. The fixture keeps store, IO environment and peer across
 * runs while each run gets a new driver, so a later CHANGE, RECHANGE or OPEN works on the record
 * that INIT left; INIT therefore comes first in every test. Settings altered through the peer's
 * setup() between runs steer the next one. Refused or failed changes must leave the very same
 * record object in the store.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingIOEnv.h"
#include "TestRunDriver.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "vocabulary/errors/CoreErrors.h"

namespace vorn {
namespace {

using test::RecordingIOEnv;
using test::RunOutcome;
using test::TestRunDriver;

// One client installation and one peer; every run keeps the requests it sent.
class ChangeFixture {
public:
    // The sender is built from the member, not from the parameter that was moved from. Members are
    // initialised in declaration order, so peer must stay declared above sender.
    explicit ChangeFixture(PeerSetup setup) : peer(std::move(setup)), sender(std::make_shared<VornPeerSender>(peer)) {}

    // The peer has to be told the operation before the driver starts. The driver is local, so its
    // requests are saved here; each run replaces those of the run before.
    RunOutcome run(VornPeer::Operation operation) {
        peer.expect(operation);
        TestRunDriver driver(store, io, sender);
        const RunOutcome outcome = driver.run();
        requests = driver.requests();
        return outcome;
    }

    // The request that carried the second change reply.
    std::shared_ptr<Ic2RType> secondReply() const {
        // Gives null when the run never got as far as this reply, so callers assert the pointer
        // before using it.
        for (const auto& r : requests) {
            if (r->getIc2R()) {
                return r->getIc2R();
            }
        }
        return nullptr;
    }

    // at(0) throws on an empty store, which fails the test instead of reading past the end. The
    // shared pointer lets a test hold the old record and later compare it by identity.
    std::shared_ptr<VornCoreIdRecord> stored() const { return store->getMemory().at(0); }

    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    VornPeer peer;
    std::shared_ptr<VornPeerSender> sender;
    std::vector<std::shared_ptr<KELMARrequest>> requests;
};

// A run that ended without an exception, completed at the peer and answered "OK".
::testing::AssertionResult ranOk(const RunOutcome& outcome, const VornPeer& peer) {
    // The first check that fails supplies the message, so an exception is reported ahead of the
    // missing completion or bad status that may follow from it.
    if (outcome.error) {
        return ::testing::AssertionFailure() << *outcome.error << " / " << peer.lastFailure();
    }
    if (!peer.completed()) {
        return ::testing::AssertionFailure() << "not completed: " << peer.lastFailure();
    }
    if (outcome.status != VornReturnCode::VORN_RC_OK) {
        return ::testing::AssertionFailure() << "status " << VornReturnCode(outcome.status).getValue();
    }
    return ::testing::AssertionSuccess();
}

// A macro because ASSERT_TRUE returns from the function it stands in; inside a helper it would
// leave only the helper. The peer is passed by reference, so a run written directly as the first
// argument has finished before ranOk reads the peer.
#define ASSERT_RUN_OK(outcome, f) ASSERT_TRUE(ranOk((outcome), (f).peer))

struct ChangeCase {
    const char* name;
    APTypeName from;
    APTypeName to;
    std::int32_t outVersion;
    // Whether the second change reply must carry getNewSZ: in the cases below it is expected at
    // version 10 and must be absent at 9.
    bool newKeyProofs;
};

class PeerRunChangeVariants : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(PeerRunChangeVariants, TheChangedIdentityOpensWithTheNewKeys) {
    const ChangeCase& c = GetParam();
    PeerSetup setup;
    setup.variant = c.from;
    setup.changeVariant = c.to;
    setup.outVersion = c.outVersion;
    ChangeFixture f(setup);
    const RunOutcome init = f.run(VornPeer::Operation::INIT);
    ASSERT_RUN_OK(init, f);
    const auto before = f.stored();
    // Key and uid are copied by value, so an edit of the old record in place could not hide behind
    // the pointer.
    const Bytes oldKey = *before->getUidEnPublicKey();
    const Bytes oldUid = *before->getUid();

    const RunOutcome change = f.run(VornPeer::Operation::CHANGE);
    ASSERT_RUN_OK(change, f);
    // Without this, two missing keys would pass the comparison that follows.
    ASSERT_TRUE(change.authKey);
    EXPECT_EQ(change.authKey, f.peer.expectedAuthKey());
    const auto ic2r = f.secondReply();
    ASSERT_TRUE(ic2r);
    EXPECT_EQ(ic2r->getNewSZ().has_value(), c.newKeyProofs);

    ASSERT_EQ(f.store->getMemory().size(), 1u);
    const auto after = f.stored();
    // Compares pointers: a change puts a new record object in the old one's place, and the size
    // check above shows that it is not added beside it.
    EXPECT_NE(after, before);
    EXPECT_NE(*after->getUidEnPublicKey(), oldKey);
    EXPECT_NE(*after->getUid(), oldUid);
    // Client and peer must have arrived at the same uid and key, or the open below could not find
    // common ground.
    EXPECT_EQ(after->getUid(), f.peer.identities()[0].uid);
    EXPECT_EQ(after->getUidEnPublicKey(), f.peer.identities()[0].clientKey);
    ASSERT_TRUE(after->getSecurityProfile());
    EXPECT_EQ(after->getSecurityProfile()->getMethodIndex(), c.to);

    const RunOutcome open = f.run(VornPeer::Operation::OPEN);
    ASSERT_RUN_OK(open, f);
    ASSERT_TRUE(open.authKey);
    EXPECT_EQ(open.authKey, f.peer.expectedAuthKey());
    EXPECT_TRUE(f.io->warnings.empty());
}

// The same pair of key kinds runs at both versions to isolate the version's effect: AP_4_UKP to
// AP_6_UKP3 expects getNewSZ at 10 and none at 9. The names become test name suffixes, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    PeerRunChange, PeerRunChangeVariants,
    ::testing::Values(ChangeCase{"RsaToSchnorrAt10", APTypeName::AP_4_UKP, APTypeName::AP_6_UKP3, 10, true},
                      ChangeCase{"SchnorrToAgreedAt10", APTypeName::AP_6_UKP3, APTypeName::AP_5_UKP2, 10, true},
                      ChangeCase{"RsaToSchnorrAt9", APTypeName::AP_4_UKP, APTypeName::AP_6_UKP3, 9, false},
                      ChangeCase{"SchnorrToAgreedAt9", APTypeName::AP_6_UKP3, APTypeName::AP_5_UKP2, 9, false},
                      ChangeCase{"AgreedToRsaAt10", APTypeName::AP_5_UKP2, APTypeName::AP_4_UKP, 10, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeerRunChange, AChainOfInitChangeChangeAndOpenServedByOnePeer) {
    PeerSetup setup;
    setup.variant = APTypeName::AP_4_UKP;
    setup.changeVariant = APTypeName::AP_6_UKP3;
    ChangeFixture f(setup);
    ASSERT_RUN_OK(f.run(VornPeer::Operation::INIT), f);
    ASSERT_RUN_OK(f.run(VornPeer::Operation::CHANGE), f);
    // The peer object and the identity it knows stay; only the target moves. The second change
    // thus starts from the AP_6_UKP3 identity that the first one made.
    f.peer.setup().changeVariant = APTypeName::AP_5_UKP2;
    ASSERT_RUN_OK(f.run(VornPeer::Operation::CHANGE), f);
    EXPECT_EQ(f.stored()->getSecurityProfile()->getMethodIndex(), APTypeName::AP_5_UKP2);
    const RunOutcome open = f.run(VornPeer::Operation::OPEN);
    ASSERT_RUN_OK(open, f);
    EXPECT_EQ(open.authKey, f.peer.expectedAuthKey());
}

TEST(PeerRunChange, AConfirmationThatIsNotOkLeavesTheOldKeys) {
    PeerSetup setup;
    setup.ic3Status = "ERR";
    ChangeFixture f(setup);
    ASSERT_RUN_OK(f.run(VornPeer::Operation::INIT), f);
    const auto before = f.stored();
    const Bytes oldKey = *before->getUidEnPublicKey();
    const Bytes oldUid = *before->getUid();
    const RunOutcome change = f.run(VornPeer::Operation::CHANGE);
    // Only the absence of an exception is asserted here; what counts is the state of the store,
    // checked next.
    ASSERT_FALSE(change.error) << *change.error << " / " << f.peer.lastFailure();
    ASSERT_EQ(f.store->getMemory().size(), 1u);
    EXPECT_EQ(f.stored(), before);
    EXPECT_EQ(*f.stored()->getUidEnPublicKey(), oldKey);
    EXPECT_EQ(*f.stored()->getUid(), oldUid);
    EXPECT_TRUE(f.stored()->hasPrivateKey());
    // The old identity still opens.
    const RunOutcome open = f.run(VornPeer::Operation::OPEN);
    ASSERT_RUN_OK(open, f);
    EXPECT_EQ(open.authKey, f.peer.expectedAuthKey());
}

// A fresh identity has not used up its validity, so the client answers "VI", no key results and
// the stored record is untouched.
TEST(PeerRunChange, ARechangeOfAnIdentityStillInItsValidityRangeIsRefused) {
    ChangeFixture f{PeerSetup{}};
    ASSERT_RUN_OK(f.run(VornPeer::Operation::INIT), f);
    const auto before = f.stored();
    const RunOutcome rechange = f.run(VornPeer::Operation::RECHANGE);
    ASSERT_FALSE(rechange.error) << *rechange.error;
    EXPECT_EQ(f.peer.clientStatus(), std::optional<std::string>("VI"));
    EXPECT_FALSE(rechange.authKey);
    EXPECT_EQ(f.stored(), before);
}

TEST(PeerRunChange, ARechangeOfAnIdentityAtTheEndOfItsUsesRenewsIt) {
    PeerSetup setup;
    setup.changeVariant = APTypeName::AP_5_UKP2;
    ChangeFixture f(setup);
    ASSERT_RUN_OK(f.run(VornPeer::Operation::INIT), f);
    // Four uses left: out of the range in which it is simply used.
    f.stored()->getSecurityProfile()->setValidityCount(4);
    // The uid is saved after the count was lowered on the stored record itself. That lowered count
    // is what sets this run apart from the refused one above.
    const Bytes oldUid = *f.stored()->getUid();
    const RunOutcome rechange = f.run(VornPeer::Operation::RECHANGE);
    ASSERT_RUN_OK(rechange, f);
    EXPECT_EQ(rechange.authKey, f.peer.expectedAuthKey());
    EXPECT_NE(*f.stored()->getUid(), oldUid);
    // RECHANGE takes its new key kind from changeVariant, just as CHANGE does.
    EXPECT_EQ(f.stored()->getSecurityProfile()->getMethodIndex(), APTypeName::AP_5_UKP2);
    const RunOutcome open = f.run(VornPeer::Operation::OPEN);
    ASSERT_RUN_OK(open, f);
}

struct ProofFault {
    const char* name;
    PeerSetup::Tamper tamper;
};

class PeerRunChangeFaults : public ::testing::TestWithParam<ProofFault> {};

// Each damaged proof must end the run in an exception with exactly one warning, whichever of the
// three is hit.
TEST_P(PeerRunChangeFaults, AFailedServerProofWarnsAndLeavesTheOldIdentity) {
    PeerSetup setup;
    ChangeFixture f(setup);
    ASSERT_RUN_OK(f.run(VornPeer::Operation::INIT), f);
    const auto before = f.stored();
    const Bytes oldUid = *before->getUid();
    // Set only after INIT, so that the identity is established undisturbed and the damage falls on
    // the change alone.
    f.peer.setup().tamper = {GetParam().tamper};
    const RunOutcome change = f.run(VornPeer::Operation::CHANGE);
    ASSERT_TRUE(change.error);
    EXPECT_EQ(*change.error, std::string(CoreErrors::CRYPTO_ERR));
    EXPECT_EQ(f.io->warnings, std::vector<VornCoreMessageCode>{VornCoreMessageCode::FAKED_SERVICE_PROVIDER});
    EXPECT_FALSE(change.authKey);
    ASSERT_EQ(f.store->getMemory().size(), 1u);
    EXPECT_EQ(f.stored(), before);
    EXPECT_EQ(*f.stored()->getUid(), oldUid);
}

INSTANTIATE_TEST_SUITE_P(PeerRunChange, PeerRunChangeFaults,
                         ::testing::Values(ProofFault{"OldKey", PeerSetup::Tamper::IC2_SY},
                                           ProofFault{"NewKey", PeerSetup::Tamper::IC2_NEW_SY},
                                           ProofFault{"Confirmation", PeerSetup::Tamper::IC3_SY}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the damaged proofs above, this failure ends in an error status and not in an exception,
// though the warning is the same. Old and new key kind are equal here, which a change permits.
TEST(PeerRunChange, AnExThatDoesNotOpenEndsInAnErrorAndKeepsTheOldIdentity) {
    PeerSetup setup;
    setup.variant = APTypeName::AP_4_UKP;
    setup.changeVariant = APTypeName::AP_4_UKP;
    ChangeFixture f(setup);
    ASSERT_RUN_OK(f.run(VornPeer::Operation::INIT), f);
    const auto before = f.stored();
    // Taken before the change to show later that the failed run added no entry to the old record's
    // buffer.
    const auto anticopy = before->getAnticopyBuffer().size();
    f.peer.setup().tamper = {PeerSetup::Tamper::EX};
    f.peer.setup().answerDespiteFailure = true;
    const RunOutcome change = f.run(VornPeer::Operation::CHANGE);
    ASSERT_FALSE(change.error) << *change.error << " / " << f.peer.lastFailure();
    EXPECT_EQ(change.status, VornReturnCode::VORN_RC_ERR);
    EXPECT_FALSE(change.authKey);
    EXPECT_EQ(f.stored(), before);
    EXPECT_EQ(before->getAnticopyBuffer().size(), anticopy);
    EXPECT_EQ(f.io->warnings, std::vector<VornCoreMessageCode>{VornCoreMessageCode::FAKED_SERVICE_PROVIDER});
}

}  // namespace
}  // namespace vorn
