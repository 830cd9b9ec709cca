#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PeerRunDriver.h"
#include "RecordingIOEnv.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/VornCoreStoreEnv.h"

namespace vorn {
namespace {

using test::PeerRunDriver;
using test::RecordingIOEnv;
using test::RunOutcome;

// A client installation (store and user) and one peer.
class PeerRunFixture {
public:
    explicit PeerRunFixture(PeerSetup setup) : peer(std::move(setup)), sender(std::make_shared<VornPeerSender>(peer)) {}

    RunOutcome run(VornPeer::Operation operation, std::optional<std::int32_t> outVersion = std::nullopt) {
        peer.expect(operation);
        PeerRunDriver driver(store, io, sender);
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
    }
    EXPECT_TRUE(f.io->warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(PeerRun, PeerRunVariants,
                         ::testing::Values(Variant{"DH", APTypeName::AP_4_UKP, "DH/AES/CBC/PKCS5Padding"},
                                           Variant{"ECDH", APTypeName::AP_4_UKP, "ECDH/AES/CBC/PKCS5Padding"},
                                           Variant{"AgreedKeys", APTypeName::AP_5_UKP2, "ECDH/AES/CBC/PKCS5Padding"},
                                           Variant{"Schnorr", APTypeName::AP_6_UKP3, "ECDH/AES/CBC/PKCS5Padding"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
