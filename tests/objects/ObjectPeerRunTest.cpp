#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RecordingIOEnv.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "ScriptedLocalFactors.h"
#include "core/VornCoreEngine.h"
#include "core/VornCoreLocalFactorPort.h"
#include "core/VornCoreMath.h"
#include "core/VornCoreRunEngine.h"
#include "core/VornCoreStoreEnv.h"
#include "env/VornCorePublic.h"
#include "objects/VornCoreExObjectSet.h"
#include "platform/RecordingSleeper.h"
#include "transport/HttpClient.h"
#include "transport/VornSenderCN1.h"
#include "vocabulary/VornObjectParameter.h"

namespace vorn {
namespace {

using test::LocalFactorScript;
using test::RecordingIOEnv;
using test::ScriptedLocalFactors;
using P = VornObjectParameter;

// Runs of the whole client (entry, run driver, engine, the object set)
// against the test peer behind the reference server on 127.0.0.1, on a port
// the system picks. The local factors are scripted.
class ObjectPeerRun : public ::testing::Test {
protected:
    void SetUp() override {
        VornCoreEngine::install();
        VornCoreExObjectSet::install();
        VornCoreMath::sleeper.set(sleeper);
        server.start();
    }
    void TearDown() override {
        server.stop();
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }

    VornCoreResult run(RefProtocolSide::Run kind, std::optional<VornPeer::Operation> operation = std::nullopt) {
        const RefServer::Launch launch = server.newLaunch(kind, false);
        if (operation) {
            side->peer().expect(*operation);
        }
        auto sender = std::make_shared<VornSenderCN1>(server.r3Url(false), std::make_shared<HttpClient>());
        VornCorePublic entry(0, VornCoreEnv(store, io));
        VornCoreInput input;
        input.setAuthId(launch.authId);
        input.setVuxUrl(server.r3Url(false));
        input.setBindingKey(launch.bindingKey);
        return entry.start(sender, input, VornInputType::VORN_INP_TYPE_QR_CODE);
    }

    // From now on every run's manager is the script's.
    void scriptLocalFactors() {
        class Factory : public VornCoreLocalFactorPort::Factory {
        public:
            Factory(LocalFactorScript& script, std::vector<std::string>& log) : script_(script), log_(log) {}
            std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t, std::int32_t,
                                                            const VornCoreEnv&) const override {
                return std::make_unique<ScriptedLocalFactors>(core, script_, log_);
            }

        private:
            LocalFactorScript& script_;
            std::vector<std::string>& log_;
        };
        VornCoreLocalFactorPort::ref.set(std::make_shared<const Factory>(script, log));
    }

    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<RefPeerProtocolSide> side = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, side};
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    LocalFactorScript script;
    std::vector<std::string> log;
};

TEST_F(ObjectPeerRun, AnExtendedUseVerifiesThePersonalFactor) {
    // A server of generation 7: the plain verification, its proof in a wait round.
    side->peer().setup().outVersion = 7;
    run(RefProtocolSide::Run::INIT);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    ASSERT_EQ(store->getMemory().size(), 1u);

    PeerSetup& setup = side->peer().setup();
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_VERIFY_LF).getValue());
    const std::string spid = setup.spid;
    const std::string type(*EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue());
    setup.xu2Parameters = {{std::string(*P(P::VO_PAR_OBJECT_OWNER_NAME).getValue()), Bytes(spid.begin(), spid.end()),
                            std::nullopt},
                           {std::string(*P(P::VO_PAR_OBJECT_TYPE).getValue()), Bytes(type.begin(), type.end()),
                            std::nullopt},
                           {std::string(*P(P::VOMP_USE_PERSONAL_FACTOR).getValue()), std::nullopt, std::nullopt},
                           // The factor's proof goes to the server in a wait round.
                           {std::string(*P(P::VO_PAR_WAITING_MESSAGE).getValue()), Bytes{'X', 'W'}, std::nullopt},
                           {std::string(*P(P::VO_PAR_WAITING_DELAY).getValue()), Bytes{'1'}, std::nullopt}};
    scriptLocalFactors();
    const VornCoreResult use = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    EXPECT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    EXPECT_EQ(use.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
    EXPECT_TRUE(use.getAuthKey());
    EXPECT_EQ(use.getAuthKey(), side->peer().expectedAuthKey());
    const std::string verified = "verifyLocalFactor PF " + spid;
    EXPECT_NE(std::find(log.begin(), log.end(), verified), log.end()) << ::testing::PrintToString(log);
    EXPECT_EQ(side->peer().waitRounds(), 1);
}

}  // namespace
}  // namespace vorn
