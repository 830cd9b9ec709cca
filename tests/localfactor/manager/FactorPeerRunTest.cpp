#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LocalFactorFixture.h"
#include "PeerFactorSetup.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "core/run/VornCoreEngine.h"
#include "core/VornCoreChars.h"
#include "core/VornCoreMath.h"
#include "core/run/VornCoreRemovalReport.h"
#include "env/VornCorePublic.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/run/RecordingSleeper.h"
#include "vocabulary/client/IdRecordStatusType.h"
#include "transport/HttpClient.h"
#include "transport/VornSenderHttp.h"

namespace vorn {
namespace {

constexpr const char* PF_ID = "pf-0001";

Bytes digest(const std::string& code) {
    return *VornCoreMath::getLocalFactorSecret(Bytes(code.begin(), code.end()), "SHA-256");
}

// Runs of the whole client (entry, run driver, engine, objects and this
// layer's manager) against the test peer behind the reference server on
// 127.0.0.1, on a port the system picks. The peer keeps the init secret of
// the user's personal factor and judges the value the client sends.
class FactorPeerRun : public ::testing::Test {
protected:
    void SetUp() override {
        VornCoreEngine::install();
        VornCoreExtObjectSet::install();
        VornCoreMath::sleeper.set(sleeper);
        server.start();
    }
    void TearDown() override {
        server.stop();
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExtObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }

    VornCoreResult run(RefProtocolSide::Run kind, std::optional<VornPeer::Operation> operation = std::nullopt) {
        const RefServer::Launch launch = server.newLaunch(kind, false);
        if (operation) {
            side->peer().expect(*operation);
        }
        auto sender = std::make_shared<VornSenderHttp>(server.r3Url(false), std::make_shared<HttpClient>());
        VornCorePublic entry(0, VornCoreEnv(store, io));
        VornCoreInput input;
        input.setAuthId(launch.authId);
        input.setVuxUrl(server.r3Url(false));
        input.setBindingKey(launch.bindingKey);
        return entry.start(sender, input, VornInputType::VORN_INP_TYPE_QR_CODE);
    }

    // The identity at the peer, then the user's personal factor with its
    // reference there (id 7, over `init` under "1234"), and the peer's ask
    // for it in an extended use, proved in a wait round.
    void prepare() {
        side->peer().setup().outVersion = 7;
        run(RefProtocolSide::Run::INIT);
        ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
        ASSERT_EQ(store->getMemory().size(), 1u);
        const std::string spid = side->peer().setup().spid;

        auto memory = std::make_shared<VornLocalFactorMemRecord>();
        auto factor = test::personalFactorAt(spid, PF_ID, digest("1234"), init, 7);
        memory->getLFRecord().push_back(factor);
        store->getLf().push_back(memory);
        stored = factor->getSpRecordList()[0];
        test::askForThePersonalFactor(side->peer().setup(), init, 7);
        VornLocalFactorMain::install();
    }

    void attempt(const std::string& code) {
        io->answers = {test::FactorIO::entered(Bytes(code.begin(), code.end()))};
        run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    }

    test::ClockScope clock{test::T0};
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<RefPeerProtocolSide> side = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, side};
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<test::FactorIO> io = std::make_shared<test::FactorIO>();
    Bytes init = Bytes{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};
    std::shared_ptr<VornLocalFactorProviderRecord> stored;
};

TEST_F(FactorPeerRun, ThePeerJudgesTheValueTheEnteredCodeOpens) {
    prepare();
    io->answers = {test::FactorIO::entered(Bytes{'1', '2', '3', '4'})};
    const VornCoreResult use = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    EXPECT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    EXPECT_EQ(io->questions, 1);
    ASSERT_EQ(side->peer().factorVerdicts().size(), 1u);
    EXPECT_TRUE(side->peer().factorVerdicts()[0].proved);
    EXPECT_EQ(side->peer().factorVerdicts()[0].referenceId, 7);
    EXPECT_EQ(use.getAuthKey(), side->peer().expectedAuthKey());
    ASSERT_TRUE(stored->getTimeLock());
    EXPECT_EQ(stored->getTimeLock()->getSpFailureCount(), 0);
}

TEST_F(FactorPeerRun, AWrongCodeIsFoundOutByThePeerAndCounted) {
    prepare();
    io->answers = {test::FactorIO::entered(Bytes{'9', '9', '9', '9'})};
    run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    ASSERT_EQ(side->peer().factorVerdicts().size(), 1u);
    EXPECT_FALSE(side->peer().factorVerdicts()[0].proved);
    ASSERT_TRUE(stored->getTimeLock());
    EXPECT_EQ(stored->getTimeLock()->getSpFailureCount(), 1);
}

TEST_F(FactorPeerRun, AfterABundleOfWrongCodesTheFactorIsLockedBeforeAnyoneIsAsked) {
    prepare();
    for (int attempt = 0; attempt < 3; ++attempt) {
        io->answers = {test::FactorIO::entered(Bytes{'9', '9', '9', '9'})};
        run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    }
    EXPECT_EQ(io->questions, 3);
    EXPECT_EQ(stored->getTimeLock()->getSpFailureCount(), 3);
    ASSERT_EQ(side->peer().factorVerdicts().size(), 3u);

    io->answers = {test::FactorIO::entered(Bytes{'1', '2', '3', '4'})};
    run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    EXPECT_EQ(io->questions, 3);  // the user is not asked
    EXPECT_GE(io->lockDisplays, 1);
    // What reaches the peer proves nothing.
    for (const auto& verdict : side->peer().factorVerdicts()) {
        EXPECT_FALSE(verdict.proved);
    }
}

TEST_F(FactorPeerRun, TheLockEndsAfterItsDelayTheNextBundleDoublesItAndAProofClearsTheCount) {
    prepare();  // delay 600 s, bundles of 3
    const std::int64_t delay = 600'000;
    for (int k = 0; k < 3; ++k) {
        attempt("9999");
    }
    attempt("1234");
    EXPECT_EQ(io->questions, 3);  // locked from the first failure for one delay

    clock.clock().set(test::T0 + delay);
    for (int k = 0; k < 3; ++k) {
        attempt("9999");
    }
    EXPECT_EQ(io->questions, 6);
    EXPECT_EQ(stored->getTimeLock()->getSpFailureCount(), 6);
    // The second bundle locks for twice the delay, from the last counted attempt.
    clock.clock().set(test::T0 + 3 * delay - 1);
    attempt("1234");
    EXPECT_EQ(io->questions, 6);

    clock.clock().set(test::T0 + 3 * delay);
    attempt("1234");
    EXPECT_EQ(io->questions, 7);
    ASSERT_FALSE(side->peer().factorVerdicts().empty());
    EXPECT_TRUE(side->peer().factorVerdicts().back().proved);
    EXPECT_EQ(stored->getTimeLock()->getSpFailureCount(), 0);
    EXPECT_LT(stored->getTimeLock()->getLastAttempTime(), 0);
}


// --- the removal of a server from the program's settings

struct RemovalCase {
    const char* name;
    std::int32_t generation;
    std::optional<std::string> refusal;  // the server's answer to the removal, none when it takes it
};

class ServerRemovalPeerRun : public FactorPeerRun, public ::testing::WithParamInterface<RemovalCase> {};

// A server that takes the removal answers it; the identity here then ends
// removed, as an erase leaves it, and off the user's list. One that refuses
// keeps it, on both sides, in use.
TEST_P(ServerRemovalPeerRun, TheIdentityEndsAsTheServerLeavesIt) {
    const RemovalCase& c = GetParam();
    PeerSetup& setup = side->peer().setup();
    setup.outVersion = c.generation;
    run(RefProtocolSide::Run::INIT);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    ASSERT_EQ(store->getMemory().size(), 1u);
    VornLocalFactorMain::install();
    // The user starts it in the program: no launch, no binding of the server's.
    setup.bindingKey.reset();
    setup.refuseWith = c.refusal;

    VornCorePublic entry(0, VornCoreEnv(store, io));
    VornCoreRemovalReport report;
    const VornReturnCode code = entry.removeTheVux(
        setup.spid, std::make_shared<VornSenderHttp>(server.r3Url(false), std::make_shared<HttpClient>()), &report);

    const bool taken = !c.refusal;
    ASSERT_EQ(side->peer().identities().size(), 1u);
    const PeerIdentity& there = side->peer().identities()[0];
    EXPECT_EQ(there.removed, taken);
    EXPECT_FALSE(there.erased);
    ASSERT_EQ(store->getMemory().size(), 1u);
    const auto& here = *store->getMemory()[0];
    if (taken) {
        EXPECT_EQ(code, VornReturnCode::VORN_RC_OK) << report.toString() << " / " << side->peer().lastFailure();
        EXPECT_TRUE(report.isComplete()) << report.toString();
        EXPECT_EQ(here.getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
        ASSERT_EQ(io->providersDropped.size(), 1u);
        EXPECT_EQ(VornCoreChars::toUtf8(io->providersDropped[0]), std::optional<std::string>(setup.spid));
    } else {
        EXPECT_EQ(code, VornReturnCode::VORN_RC_ERR);
        EXPECT_EQ(report.getRefused(), std::vector<std::string>{setup.spid});
        EXPECT_EQ(here.getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
        EXPECT_TRUE(io->providersDropped.empty());
    }

    // The next sign-in goes on only with an identity both sides still hold.
    setup.refuseWith.reset();
    run(RefProtocolSide::Run::OPEN, VornPeer::Operation::OPEN);
    EXPECT_EQ(side->peer().completed(), !taken) << side->peer().lastFailure();
}

INSTANTIATE_TEST_SUITE_P(Removal, ServerRemovalPeerRun,
                         ::testing::Values(RemovalCase{"taken", 7, std::nullopt},
                                           RemovalCase{"takenByAnOlderServer", 5, std::nullopt},
                                           RemovalCase{"refused", 7, std::string("ERR")}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
