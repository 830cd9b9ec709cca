#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RecordingIOEnv.h"
#include "TestRunDriver.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/run/VornCoreEngineSettings.h"

namespace vorn {
namespace {

using test::RecordingIOEnv;
using test::RunOutcome;
using test::TestRunDriver;

struct RechangeRow {
    std::int32_t version;
    bool inputType;
};

class PeerRunRechangeVersions : public ::testing::TestWithParam<RechangeRow> {};

// The re-change's first reply carries what the change's does, the input
// type from generation 7 on: the one generation where a wrong threshold shows.
TEST_P(PeerRunRechangeVersions, TheFirstReplyCarriesTheInputTypeOfItsGeneration) {
    const RechangeRow row = GetParam();
    struct SettingsScope {
        SettingsScope() {
            VornCoreEngineSettings::ref.set(std::make_shared<const VornCoreEngineSettings>(VornCoreEngineSettings{2, false}));
        }
        ~SettingsScope() { VornCoreEngineSettings::ref.set(nullptr); }
    } settings;
    PeerSetup setup;
    setup.variant = APTypeName::AP_4_UKP;
    setup.changeVariant = APTypeName::AP_4_UKP;
    setup.keyAgreement = std::string("DH/AES/CBC/PKCS5Padding");
    setup.outVersion = row.version;
    VornPeer peer(setup);
    auto sender = std::make_shared<VornPeerSender>(peer);
    auto store = std::make_shared<VornCoreInMemoryStore>();
    auto io = std::make_shared<RecordingIOEnv>();
    const auto run = [&](VornPeer::Operation operation) {
        peer.expect(operation);
        auto driver = std::make_unique<TestRunDriver>(store, io, sender);
        driver->forcedOutVersion = row.version;
        const RunOutcome outcome = driver->run();
        EXPECT_FALSE(outcome.error) << outcome.error.value_or("") << " / " << peer.lastFailure();
        EXPECT_TRUE(peer.completed()) << peer.lastFailure();
        return driver;
    };

    run(VornPeer::Operation::INIT);
    ASSERT_EQ(store->getMemory().size(), 1u);
    // Four uses left: out of the range in which it is simply used.
    store->getMemory()[0]->getSecurityProfile()->setValidityCount(4);
    const auto rechange = run(VornPeer::Operation::RECHANGE);
    ASSERT_FALSE(rechange->requests().empty());
    const auto rc1r = rechange->requests()[0]->getRc1R();
    ASSERT_TRUE(rc1r);
    EXPECT_EQ(rc1r->getStatusVorn(), std::optional<std::string>("OK"));
    EXPECT_EQ(rc1r->getVornInputType().has_value(), row.inputType);
    if (row.inputType) {
        EXPECT_EQ(rc1r->getVornInputType(), std::optional<std::string>(
                                                 std::string(VornInputType(VornInputType::VORN_INP_TYPE_QR_CODE).getValue())));
    }
}

INSTANTIATE_TEST_SUITE_P(PeerRun, PeerRunRechangeVersions,
                         ::testing::Values(RechangeRow{6, false}, RechangeRow{7, true}, RechangeRow{8, true}),
                         [](const auto& info) { return "Generation" + std::to_string(info.param.version); });

}  // namespace
}  // namespace vorn
