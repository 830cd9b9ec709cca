#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "TestRunDriver.h"
#include "RecordingIOEnv.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "platform/run/RecordingSleeper.h"

namespace vorn {
namespace {

using test::RecordingIOEnv;
using test::RunOutcome;
using test::TestRunDriver;
using Tamper = PeerSetup::Tamper;
using Op = VornPeer::Operation;

constexpr const char* kCrypto = "CRYPTO_ERR";
constexpr const char* kCryptographic = "VORN Core - cryptographic error ";
constexpr const char* kUnsupported = "VORN Core - unsupported feature ";

using Arrange = std::function<void(PeerSetup&, RecordingIOEnv&, VornCoreInMemoryStore&)>;

// One misbehaviour of the server or the client's side, and what the run must
// come to. Open and re-init rows first make an identity with an honest init.
struct Misbehaviour {
    std::string name;
    Op operation = Op::INIT;
    Arrange arrange;
    std::optional<std::string> error;         // the exception that ends the run
    std::optional<std::string> clientStatus;  // what the client answered instead of its reply
    std::optional<VornReturnCode> status;     // the run's status
    bool serverError = false;                 // the server ended the run
    std::vector<VornCoreMessageCode> warnings;  // the warnings the user saw
    bool authKey = false;
    std::size_t identities = 0;    // active identities in the store afterwards
    std::int32_t storeWrites = 0;  // writes of the store during the run

    Misbehaviour fails(std::string message) && {
        error = std::move(message);
        return std::move(*this);
    }
    Misbehaviour answered(std::string code) && {
        clientStatus = std::move(code);
        serverError = true;
        return std::move(*this);
    }
    Misbehaviour ends(VornReturnCode code) && {
        status = code;
        return std::move(*this);
    }
    Misbehaviour refusedByServer() && {
        serverError = true;
        return std::move(*this);
    }
    Misbehaviour warns() && {
        warnings = {VornCoreMessageCode::FAKED_SERVICE_PROVIDER};
        return std::move(*this);
    }
    // A re-init is confirmed by the user after the possibly-faked warning.
    Misbehaviour reinitWarning() && {
        warnings = {VornCoreMessageCode::POSSIBLY_FAKED_SERVICE_PROVIDER};
        return std::move(*this);
    }
    Misbehaviour keyed() && {
        authKey = true;
        return std::move(*this);
    }
    Misbehaviour leaves(std::size_t count, std::int32_t writes) && {
        identities = count;
        storeWrites = writes;
        return std::move(*this);
    }
};

Misbehaviour row(std::string name, Op operation, Arrange arrange) {
    Misbehaviour m;
    m.name = std::move(name);
    m.operation = operation;
    m.arrange = std::move(arrange);
    return m;
}

Arrange tamper(Tamper t, std::function<void(PeerSetup&)> more = nullptr) {
    return [t, more](PeerSetup& s, RecordingIOEnv&, VornCoreInMemoryStore&) {
        if (more) {
            more(s);
        }
        s.tamper = {t};
    };
}

Arrange peerSetup(std::function<void(PeerSetup&)> change) {
    return [change](PeerSetup& s, RecordingIOEnv&, VornCoreInMemoryStore&) { change(s); };
}

void variant(PeerSetup& s, APTypeName type, std::optional<std::string> agreement) {
    s.variant = type;
    s.keyAgreement = std::move(agreement);
}
void rsa(PeerSetup& s) { variant(s, APTypeName::AP_4_UKP, std::string("DH/AES/CBC/PKCS5Padding")); }

class PeerRunMisbehaviour : public ::testing::TestWithParam<Misbehaviour> {};

void PrintTo(const Misbehaviour& m, std::ostream* os) { *os << m.name; }

TEST_P(PeerRunMisbehaviour, EndsTheRunAsTheProtocolSays) {
    const Misbehaviour& row = GetParam();
    auto store = std::make_shared<VornCoreInMemoryStore>();
    auto io = std::make_shared<RecordingIOEnv>();
    PeerSetup honest;
    row.arrange(honest, *io, *store);
    const PeerSetup misbehaving = honest;
    honest.tamper.clear();
    honest.answerDespiteFailure = false;
    honest.repeatIi1 = 0;
    honest.ii3Status = "OK";
    honest.ri3Status = "OK";
    honest.aokStatus = "OK";
    honest.refuseWith.reset();
    honest.versionText.reset();
    honest.omitVersion = false;
    VornPeer peer(row.operation == Op::INIT ? misbehaving : honest);
    auto sender = std::make_shared<VornPeerSender>(peer);
    std::optional<Bytes> storedUid;
    if (row.operation != Op::INIT) {
        auto standby = store->isStandbyMode();
        store->setStandbyMode(false);
        const auto consent = io->consent;
        io->consent = 1;
        peer.expect(Op::INIT);
        ASSERT_FALSE(TestRunDriver(store, io, sender).run().error) << peer.lastFailure();
        ASSERT_EQ(store->getMemory().size(), 1u);
        storedUid = store->getMemory()[0]->getUid();
        store->setStandbyMode(standby);
        io->consent = consent;
        io->warnings.clear();
        peer.setup() = misbehaving;
    }
    const std::int32_t writesBefore = store->getSyncCount();
    peer.expect(row.operation);
    TestRunDriver driver(store, io, sender);
    const RunOutcome outcome = driver.run();

    EXPECT_EQ(outcome.error, row.error) << peer.lastFailure();
    if (row.clientStatus) {
        EXPECT_EQ(peer.clientStatus(), row.clientStatus);
    }
    if (row.status) {
        EXPECT_EQ(outcome.status, *row.status);
    }
    EXPECT_EQ(outcome.serverError, row.serverError);
    EXPECT_EQ(io->warnings, row.warnings);
    EXPECT_EQ(outcome.authKey.has_value(), row.authKey);
    std::size_t active = 0;
    for (const auto& record : store->getMemory()) {
        active += record->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_ON ? 1 : 0;
    }
    EXPECT_EQ(active, row.identities);
    EXPECT_EQ(store->getSyncCount() - writesBefore, row.storeWrites);
    if (storedUid && row.operation == Op::REINIT && outcome.status != VornReturnCode::VORN_RC_OK) {
        // A re-init that did not complete leaves the stored identity as it was.
        ASSERT_EQ(store->getMemory().size(), 1u);
        EXPECT_EQ(store->getMemory()[0]->getUid(), storedUid);
    }
}

const auto agreedKeys = [](PeerSetup& s) {
    variant(s, APTypeName::AP_5_UKP2, std::string("ECDH/AES/CBC/PKCS5Padding"));
};

INSTANTIATE_TEST_SUITE_P(
    PeerRun, PeerRunMisbehaviour,
    ::testing::Values(
        // Damaged server proofs: the init's own checks raise without a warning,
        // the open's and the final acknowledgement's with one.
        row("Ii2SchnorrSignature", Op::INIT, tamper(Tamper::II2_SY)).fails(kCrypto),
        row("Ii2SessionSignature", Op::INIT, tamper(Tamper::II2_SY, agreedKeys)).fails(kCryptographic),
        row("Ii3Signature", Op::INIT, tamper(Tamper::II3_SY)).fails(kCryptographic).leaves(0, 3),
        row("InitAokSignature", Op::INIT, tamper(Tamper::AOK_SY)).fails(kCrypto).warns().leaves(0, 3),
        row("Iu2Signature", Op::OPEN, tamper(Tamper::IU2_SY)).fails(kCrypto).warns().leaves(1, 0),
        row("Iu2RsaSignature", Op::OPEN, tamper(Tamper::IU2_SY, rsa)).fails(kCrypto).warns().leaves(1, 0),
        row("OpenAokSignature", Op::OPEN, tamper(Tamper::AOK_SY)).fails(kCrypto).warns().leaves(1, 1),
        // An encrypted session key the identity cannot open: counted, the reply
        // still sent under a random key, the anti-copy values left, and the final
        // acknowledgement ends in an error with the warning and no key.
        row("UndecryptableOpenKey", Op::OPEN, tamper(Tamper::EX, [](PeerSetup& s) {
                rsa(s);
                s.answerDespiteFailure = true;
            })).ends(VornReturnCode::VORN_RC_ERR).warns().leaves(1, 0),
        row("UndecryptableInitKey", Op::INIT, tamper(Tamper::EX, rsa)).fails(kCrypto),
        row("DamagedVectorMac", Op::OPEN, tamper(Tamper::CLIENT_VECTOR)).refusedByServer().leaves(1, 1),
        // Versions: an unknown or empty text fails the init's version check, an
        // absent one reads as too old; "1.8" and "1.10" are generations 8 and 11.
        row("EmptyVersion", Op::INIT, peerSetup([](PeerSetup& s) { s.versionText = std::string(); })).answered("UV"),
        row("JunkVersion", Op::INIT, peerSetup([](PeerSetup& s) { s.versionText = std::string("v9.x"); }))
            .answered("UV"),
        row("AbsentVersionInit", Op::INIT, peerSetup([](PeerSetup& s) { s.omitVersion = true; })).answered("UV"),
        row("AbsentVersionOpen", Op::OPEN, peerSetup([](PeerSetup& s) { s.omitVersion = true; }))
            .answered("UV")
            .leaves(1, 0),
        row("Version18", Op::INIT, peerSetup([](PeerSetup& s) { s.outVersion = 8; }))
            .ends(VornReturnCode::VORN_RC_OK)
            .keyed()
            .leaves(1, 3),
        row("Version110", Op::INIT, peerSetup([](PeerSetup& s) { s.outVersion = 11; }))
            .ends(VornReturnCode::VORN_RC_OK)
            .keyed()
            .leaves(1, 3),
        // Refusals: by the server, by the user, by a store in standby.
        row("ServerRefuses", Op::INIT, peerSetup([](PeerSetup& s) { s.refuseWith = std::string("NAU"); }))
            .refusedByServer(),
        row("UserRefuses", Op::OPEN, [](PeerSetup&, RecordingIOEnv& io, VornCoreInMemoryStore&) { io.consent = 0; })
            .answered("NAU")
            .leaves(1, 0),
        row("StandbyStore", Op::INIT,
            [](PeerSetup&, RecordingIOEnv&, VornCoreInMemoryStore& store) { store.setStandbyMode(true); })
            .answered("NAU"),
        // The server does not confirm: the new identity is dropped, a re-init
        // keeps the stored one. A re-init writes the store once more at its
        // second step, with the replica factor revoked.
        row("Ii3NotOk", Op::INIT, peerSetup([](PeerSetup& s) { s.ii3Status = "ERR"; }))
            .ends(VornReturnCode::VORN_RC_ERR)
            .keyed()
            .leaves(0, 3),
        row("Ri3NotOk", Op::REINIT, peerSetup([](PeerSetup& s) { s.ri3Status = "ERR"; }))
            .ends(VornReturnCode::VORN_RC_ERR)
            .reinitWarning()
            .keyed()
            .leaves(1, 4),
        row("ReinitSignedAsInit", Op::REINIT, tamper(Tamper::INIT_LABEL))
            .fails(kCrypto)
            .reinitWarning()
            .leaves(1, 1),
        row("ReinitSessionSignedAsInit", Op::REINIT, tamper(Tamper::INIT_LABEL, rsa))
            .fails(kCryptographic)
            .reinitWarning()
            .leaves(1, 1),
        row("ThirtyIi1Rounds", Op::INIT, peerSetup([](PeerSetup& s) { s.repeatIi1 = 29; }))
            .ends(VornReturnCode::VORN_RC_OK)
            .keyed()
            .leaves(1, 3),
        row("ThirtyOneIi1Rounds", Op::INIT, peerSetup([](PeerSetup& s) { s.repeatIi1 = 30; })).fails(kUnsupported)),
    [](const auto& info) { return info.param.name; });

TEST(PeerRunMisbehaviour, ADelayedPeerWaitsOnTheInjectedSleeper) {
    RecordingSleeper sleeper;
    PeerSetup setup;
    setup.delayMillis = 1500;
    setup.sleeper = &sleeper;
    VornPeer peer(setup);
    auto sender = std::make_shared<VornPeerSender>(peer);
    auto store = std::make_shared<VornCoreInMemoryStore>();
    auto io = std::make_shared<RecordingIOEnv>();
    peer.expect(Op::INIT);
    const RunOutcome outcome = TestRunDriver(store, io, sender).run();
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.authKey, peer.expectedAuthKey());
    EXPECT_EQ(sleeper.requests(), (std::vector<std::int64_t>{1500, 1500, 1500}));
}

}  // namespace
}  // namespace vorn
