#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestRunDriver.h"
#include "RecordingIOEnv.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/run/VornCoreEngineSettings.h"
#include "core/ports/VornCoreStoreEnv.h"

namespace vorn {
namespace {

using test::TestRunDriver;
using test::RecordingIOEnv;
using test::RunOutcome;

// A client installation (store and user) and one peer.
class PeerRunFixture {
public:
    explicit PeerRunFixture(PeerSetup setup) : peer(std::move(setup)), sender(std::make_shared<VornPeerSender>(peer)) {}

    RunOutcome run(VornPeer::Operation operation, std::optional<std::int32_t> outVersion = std::nullopt) {
        peer.expect(operation);
        TestRunDriver driver(store, io, sender);
        driver.forcedOutVersion = outVersion;
        return driver.run();
    }

    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    VornPeer peer;
    std::shared_ptr<VornPeerSender> sender;
};

struct Variant {
    const char* name;
    APTypeName type;
    std::optional<std::string> keyAgreement;
};

class PeerRunVariants : public ::testing::TestWithParam<Variant> {};

TEST_P(PeerRunVariants, InitThenTwoOpensAgreeOnTheAuthenticationKey) {
    PeerSetup setup;
    setup.variant = GetParam().type;
    setup.keyAgreement = GetParam().keyAgreement;
    PeerRunFixture f(setup);

    const RunOutcome init = f.run(VornPeer::Operation::INIT);
    ASSERT_FALSE(init.error) << *init.error << " / " << f.peer.lastFailure();
    ASSERT_TRUE(f.peer.completed()) << f.peer.lastFailure();
    EXPECT_EQ(init.status, VornReturnCode::VORN_RC_OK);
    ASSERT_TRUE(init.authKey);
    EXPECT_EQ(init.authKey, f.peer.expectedAuthKey());
    ASSERT_EQ(f.store->getMemory().size(), 1u);

    for (int use = 1; use <= 2; ++use) {
        SCOPED_TRACE(use);
        const RunOutcome open = f.run(VornPeer::Operation::OPEN);
        ASSERT_FALSE(open.error) << *open.error << " / " << f.peer.lastFailure();
        ASSERT_TRUE(f.peer.completed()) << f.peer.lastFailure();
        EXPECT_EQ(open.status, VornReturnCode::VORN_RC_OK);
        ASSERT_TRUE(open.authKey);
        EXPECT_EQ(open.authKey, f.peer.expectedAuthKey());
        EXPECT_NE(open.authKey, init.authKey);
        // The anti-copy history the client keeps is the one the peer checked:
        // the init's 3 values, then one more per use up to 4.
        const auto& buffer = f.store->getMemory()[0]->getAnticopyBuffer();
        const auto& history = f.peer.identities()[0].anticopy;
        ASSERT_EQ(buffer.size(), 4u);
        ASSERT_EQ(history.size(), 4u);
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i]->getAuthValue(), history[i]) << i;
        }
    }
    EXPECT_TRUE(f.io->warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(PeerRun, PeerRunVariants,
                         ::testing::Values(Variant{"DH", APTypeName::AP_4_UKP, "DH/AES/CBC/PKCS5Padding"},
                                           Variant{"ECDH", APTypeName::AP_4_UKP, "ECDH/AES/CBC/PKCS5Padding"},
                                           Variant{"AgreedKeys", APTypeName::AP_5_UKP2, "ECDH/AES/CBC/PKCS5Padding"},
                                           Variant{"Schnorr", APTypeName::AP_6_UKP3, "ECDH/AES/CBC/PKCS5Padding"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PeerRunReinit, ReplacesTheIdentityAndTheNextOpenUsesTheNewOne) {
    PeerRunFixture f{PeerSetup{}};
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    const Bytes oldUid = *f.store->getMemory()[0]->getUid();
    const RunOutcome reinit = f.run(VornPeer::Operation::REINIT);
    ASSERT_FALSE(reinit.error) << *reinit.error << " / " << f.peer.lastFailure();
    EXPECT_TRUE(f.peer.completed()) << f.peer.lastFailure();
    EXPECT_EQ(reinit.status, VornReturnCode::VORN_RC_OK);
    ASSERT_TRUE(reinit.authKey);
    EXPECT_EQ(reinit.authKey, f.peer.expectedAuthKey());
    ASSERT_EQ(f.store->getMemory().size(), 1u);
    EXPECT_NE(*f.store->getMemory()[0]->getUid(), oldUid);
    EXPECT_EQ(f.store->getMemory()[0]->getUid(), f.peer.identities()[0].uid);
    const RunOutcome open = f.run(VornPeer::Operation::OPEN);
    ASSERT_FALSE(open.error) << *open.error << " / " << f.peer.lastFailure();
    EXPECT_TRUE(f.peer.completed()) << f.peer.lastFailure();
    ASSERT_TRUE(open.authKey);
    EXPECT_EQ(open.authKey, f.peer.expectedAuthKey());
}

TEST(PeerRunReinit, AnIdentityCreatedAgainAfterRemovalIsTheOneThatOpens) {
    PeerRunFixture f{PeerSetup{}};
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    f.store->getMemory()[0]->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    const RunOutcome again = f.run(VornPeer::Operation::INIT);
    ASSERT_FALSE(again.error) << *again.error << " / " << f.peer.lastFailure();
    ASSERT_EQ(f.store->getMemory().size(), 2u);
    const RunOutcome open = f.run(VornPeer::Operation::OPEN);
    ASSERT_FALSE(open.error) << *open.error << " / " << f.peer.lastFailure();
    EXPECT_TRUE(f.peer.completed()) << f.peer.lastFailure();
    ASSERT_TRUE(open.authKey);
    EXPECT_EQ(open.authKey, f.peer.expectedAuthKey());
    EXPECT_EQ(f.peer.identities()[1].opens, 1);
    EXPECT_EQ(f.peer.identities()[0].opens, 0);
}

// Installs engine settings for the lifetime of the object.
class SettingsScope {
public:
    explicit SettingsScope(VornCoreEngineSettings settings) {
        VornCoreEngineSettings::ref.set(std::make_shared<const VornCoreEngineSettings>(settings));
    }
    ~SettingsScope() { VornCoreEngineSettings::ref.set(nullptr); }
};

// What one generation's replies carry, from the version thresholds of the
// exchanges: the input type from 7, management record and input type of the
// init's and re-init's second reply from 3, encrypted parameters (the
// client's software version, which the peer requires) from 6, the binding
// vectors from 3, the anti-copy and hardware-check vectors from 4, the
// security parameters' own version by generation.
struct VersionRow {
    std::int32_t version;
    const char* parameterVersion;
    bool firstInputType;
    bool management;
    bool parameters;
    std::size_t initVectors;
    std::size_t openVectors;
};

class PeerRunVersions : public ::testing::TestWithParam<VersionRow> {};

TEST_P(PeerRunVersions, InitOpenAndReinitCarryTheElementsOfTheirGeneration) {
    const VersionRow row = GetParam();
    SettingsScope settings(VornCoreEngineSettings{2, false});
    PeerSetup setup;
    setup.variant = APTypeName::AP_4_UKP;
    setup.keyAgreement = std::string("DH/AES/CBC/PKCS5Padding");
    setup.outVersion = row.version;
    setup.bindingKey = Bytes{'b', 'i', 'n', 'd'};
    PeerRunFixture f(setup);

    const auto run = [&](VornPeer::Operation operation) {
        f.peer.expect(operation);
        auto driver = std::make_unique<TestRunDriver>(f.store, f.io, f.sender);
        driver->forcedOutVersion = row.version;
        driver->bindingKey = setup.bindingKey;
        const RunOutcome outcome = driver->run();
        EXPECT_FALSE(outcome.error) << outcome.error.value_or("") << " / " << f.peer.lastFailure();
        EXPECT_TRUE(f.peer.completed()) << f.peer.lastFailure();
        EXPECT_EQ(outcome.authKey, f.peer.expectedAuthKey());
        EXPECT_TRUE(outcome.authKey);
        return driver;
    };

    const auto init = run(VornPeer::Operation::INIT);
    ASSERT_EQ(init->requests().size(), 2u);
    const Ii1RType& ii1r = *init->requests()[0]->getIi1R();
    EXPECT_EQ(ii1r.getVornInputType().has_value(), row.firstInputType);
    ASSERT_TRUE(ii1r.getSPar());
    EXPECT_EQ(ii1r.getSPar()->getVersion(), row.parameterVersion);
    Ii2RType& ii2r = *init->requests()[1]->getIi2R();
    EXPECT_EQ(ii2r.getMgmtVorn() != nullptr, row.management);
    EXPECT_EQ(ii2r.getVornInputType().has_value(), row.management);
    EXPECT_EQ(ii2r.getExtObject() != nullptr, row.parameters);
    EXPECT_EQ(ii2r.getAuthenticationVector().size(), row.initVectors);

    const auto open = run(VornPeer::Operation::OPEN);
    ASSERT_EQ(open->requests().size(), 2u);
    EXPECT_EQ(open->requests()[0]->getIu1R()->getVornInputType().has_value(), row.firstInputType);
    Iu2RType& iu2r = *open->requests()[1]->getIu2R();
    // The installation's identity data did not change since the init.
    EXPECT_EQ(iu2r.getMgmtVorn(), nullptr);
    EXPECT_EQ(iu2r.getVornInputType().has_value(), row.management);
    EXPECT_EQ(iu2r.getExtObject() != nullptr, row.parameters);
    EXPECT_EQ(iu2r.getAuthenticationVector().size(), row.openVectors);

    // A re-init's replies are those of an init.
    const auto reinit = run(VornPeer::Operation::REINIT);
    ASSERT_EQ(reinit->requests().size(), 2u);
    const Ri1RType& ri1r = *reinit->requests()[0]->getRi1R();
    EXPECT_EQ(ri1r.getVornInputType().has_value(), row.firstInputType);
    ASSERT_TRUE(ri1r.getSPar());
    EXPECT_EQ(ri1r.getSPar()->getVersion(), row.parameterVersion);
    Ri2RType& ri2r = *reinit->requests()[1]->getRi2R();
    EXPECT_EQ(ri2r.getMgmtVorn() != nullptr, row.management);
    EXPECT_EQ(ri2r.getVornInputType().has_value(), row.management);
    EXPECT_EQ(ri2r.getExtObject() != nullptr, row.parameters);
    EXPECT_EQ(ri2r.getAuthenticationVector().size(), row.initVectors);
}

// Anti-copy length 3: the init sends 2 of its 3 values, an open all 3 and the
// hardware check; the binding adds 2.
INSTANTIATE_TEST_SUITE_P(PeerRun, PeerRunVersions,
                         ::testing::Values(VersionRow{2, "1.1", false, false, false, 0, 0},
                                           VersionRow{3, "1.1", false, true, false, 2, 2},
                                           VersionRow{5, "1.1", false, true, false, 4, 6},
                                           VersionRow{6, "1.1", false, true, true, 4, 6},
                                           VersionRow{7, "1.1", true, true, true, 4, 6},
                                           VersionRow{8, "1.1", true, true, true, 4, 6},
                                           VersionRow{9, "1.1", true, true, true, 4, 6},
                                           VersionRow{10, "1.2", true, true, true, 4, 6},
                                           VersionRow{11, "1.2", true, true, true, 4, 6}),
                         [](const auto& info) { return "Version" + std::to_string(info.param.version); });

// The first variant without a key agreement sends the session key in the
// clear: refused unless a setting allows it.
TEST(PeerRunPlainSessionKey, IsRefusedUnlessTheSettingAllowsIt) {
    PeerSetup setup;
    setup.variant = APTypeName::AP_4_UKP;
    setup.keyAgreement.reset();
    {
        PeerRunFixture f(setup);
        const RunOutcome refused = f.run(VornPeer::Operation::INIT);
        EXPECT_FALSE(refused.authKey);
        EXPECT_EQ(f.peer.clientStatus(), std::optional<std::string>("UPR"));
        EXPECT_TRUE(f.store->getMemory().empty());
    }
    SettingsScope allowed(VornCoreEngineSettings{3, true});
    PeerRunFixture f(setup);
    const RunOutcome init = f.run(VornPeer::Operation::INIT);
    ASSERT_FALSE(init.error) << *init.error << " / " << f.peer.lastFailure();
    ASSERT_TRUE(init.authKey);
    EXPECT_EQ(init.authKey, f.peer.expectedAuthKey());
    const RunOutcome open = f.run(VornPeer::Operation::OPEN);
    ASSERT_FALSE(open.error) << *open.error << " / " << f.peer.lastFailure();
    EXPECT_TRUE(f.peer.completed()) << f.peer.lastFailure();
    ASSERT_TRUE(open.authKey);
    EXPECT_EQ(open.authKey, f.peer.expectedAuthKey());
}


// A server below the version floor is refused in the first reply of every
// exchange it may open with, before anything of the identity is used.
struct FloorRow {
    const char* name;
    VornPeer::Operation operation;
    std::function<std::optional<std::string>(const KELMARrequest&)> status;
};

template <class Part>
std::optional<std::string> statusOf(const std::shared_ptr<Part>& part) {
    return part ? part->getStatusVorn() : std::optional<std::string>("no such reply");
}

class PeerRunVersionFloor : public ::testing::TestWithParam<FloorRow> {};

TEST_P(PeerRunVersionFloor, EveryFirstMessageBelowTheFloorIsAnsweredUV) {
    PeerRunFixture f{PeerSetup{}};
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    const auto before = f.store->getMemory()[0]->getAnticopyBuffer().size();

    f.peer.setup().outVersion = 2;
    f.peer.expect(GetParam().operation);
    TestRunDriver driver(f.store, f.io, f.sender);
    driver.forcedOutVersion = 2;
    const RunOutcome outcome = driver.run();
    ASSERT_FALSE(driver.requests().empty()) << outcome.error.value_or("");
    EXPECT_EQ(GetParam().status(*driver.requests()[0]), std::optional<std::string>("UV"));
    EXPECT_EQ(driver.requests().size(), 1u);
    EXPECT_FALSE(outcome.authKey);
    EXPECT_NE(outcome.status, VornReturnCode::VORN_RC_OK);
    ASSERT_EQ(f.store->getMemory().size(), 1u);
    EXPECT_EQ(f.store->getMemory()[0]->getAnticopyBuffer().size(), before);
}

INSTANTIATE_TEST_SUITE_P(
    PeerRun, PeerRunVersionFloor,
    ::testing::Values(
        FloorRow{"Init", VornPeer::Operation::INIT, [](const KELMARrequest& r) { return statusOf(r.getIi1R()); }},
        FloorRow{"Reinit", VornPeer::Operation::REINIT, [](const KELMARrequest& r) { return statusOf(r.getRi1R()); }},
        FloorRow{"Open", VornPeer::Operation::OPEN, [](const KELMARrequest& r) { return statusOf(r.getIu1R()); }},
        FloorRow{"ExtendedUse", VornPeer::Operation::EXUSE,
                 [](const KELMARrequest& r) { return statusOf(r.getXu1R()); }},
        FloorRow{"Change", VornPeer::Operation::CHANGE, [](const KELMARrequest& r) { return statusOf(r.getIc1R()); }},
        FloorRow{"Rechange", VornPeer::Operation::RECHANGE,
                 [](const KELMARrequest& r) { return statusOf(r.getRc1R()); }},
        FloorRow{"Erase", VornPeer::Operation::ERASE, [](const KELMARrequest& r) { return statusOf(r.getIe1R()); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
