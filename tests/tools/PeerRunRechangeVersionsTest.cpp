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

// A client whose re-change reply lost its input type on the way, the rest
// of the reply as it was built.
class DroppingTheInputType : public VornPeerSender {
public:
    using VornPeerSender::VornPeerSender;
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override {
        if (!request.getRc1R()) {
            return VornPeerSender::transportXML(request);
        }
        KELMARrequest changed = request;
        auto part = std::make_shared<Rc1RType>(*request.getRc1R());
        part->setVornInputType(std::nullopt);
        changed.setRc1R(std::move(part));
        return VornPeerSender::transportXML(changed);
    }
};

// An identity made at the row's generation whose uid is out of its range,
// so that the server's next open is a re-change.
class PeerRunRechangeVersions : public ::testing::TestWithParam<RechangeRow> {
protected:
    PeerRunRechangeVersions() : peer(setupAt(GetParam().version)) {
        VornCoreEngineSettings::ref.set(std::make_shared<const VornCoreEngineSettings>(VornCoreEngineSettings{2, false}));
    }
    ~PeerRunRechangeVersions() override { VornCoreEngineSettings::ref.set(nullptr); }

    static PeerSetup setupAt(std::int32_t version) {
        PeerSetup setup;
        setup.variant = APTypeName::AP_4_UKP;
        setup.changeVariant = APTypeName::AP_4_UKP;
        setup.keyAgreement = std::string("DH/AES/CBC/PKCS5Padding");
        setup.outVersion = version;
        return setup;
    }
    std::unique_ptr<TestRunDriver> run(VornPeer::Operation operation, const std::shared_ptr<VornSender>& sender) {
        peer.expect(operation);
        auto driver = std::make_unique<TestRunDriver>(store, io, sender);
        driver->forcedOutVersion = GetParam().version;
        outcome = driver->run();
        return driver;
    }
    std::unique_ptr<TestRunDriver> madeAndDue() {
        auto init = run(VornPeer::Operation::INIT, sender);
        EXPECT_TRUE(peer.completed()) << peer.lastFailure();
        EXPECT_EQ(store->getMemory().size(), 1u);
        if (!store->getMemory().empty()) {
            // Four uses left: out of the range in which it is simply used.
            store->getMemory()[0]->getSecurityProfile()->setValidityCount(4);
        }
        return init;
    }

    VornPeer peer;
    std::shared_ptr<VornPeerSender> sender = std::make_shared<VornPeerSender>(peer);
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    RunOutcome outcome;
};

// The re-change's first reply carries what the change's does, the input
// type from generation 7 on: the one generation where a wrong threshold shows.
TEST_P(PeerRunRechangeVersions, TheFirstReplyCarriesTheInputTypeOfItsGeneration) {
    const RechangeRow row = GetParam();
    madeAndDue();
    const auto rechange = run(VornPeer::Operation::RECHANGE, sender);
    EXPECT_FALSE(outcome.error) << outcome.error.value_or("") << " / " << peer.lastFailure();
    EXPECT_TRUE(peer.completed()) << peer.lastFailure();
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

// The server holds the client to it: from generation 7 a re-change reply
// without the input type is refused, before it the same reply goes through.
TEST_P(PeerRunRechangeVersions, TheServerRefusesAReplyWithoutTheInputTypeOfItsGeneration) {
    const RechangeRow row = GetParam();
    madeAndDue();
    run(VornPeer::Operation::RECHANGE, std::make_shared<DroppingTheInputType>(peer));
    EXPECT_EQ(peer.completed(), !row.inputType) << peer.lastFailure();
    if (row.inputType) {
        EXPECT_EQ(peer.lastFailure(), "the first change reply names no input type");
        EXPECT_TRUE(outcome.serverError);
    } else {
        EXPECT_FALSE(outcome.error) << outcome.error.value_or("") << " / " << peer.lastFailure();
    }
}

INSTANTIATE_TEST_SUITE_P(PeerRun, PeerRunRechangeVersions,
                         ::testing::Values(RechangeRow{6, false}, RechangeRow{7, true}, RechangeRow{8, true}),
                         [](const auto& info) { return "Generation" + std::to_string(info.param.version); });

}  // namespace
}  // namespace vorn
