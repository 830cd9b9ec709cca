#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RecordingEnginePorts.h"
#include "RecordingIOEnv.h"
#include "TestRunDriver.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "platform/run/RecordingSleeper.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {
namespace {

using test::CallLog;
using test::ObjectPortScope;
using test::RecordingIOEnv;
using test::RecordingObjectPort;
using test::RunOutcome;
using test::TestRunDriver;
using ObjParam = VornObjectParameter;
using ObjMethod = VornObjectMethod;

std::string wire(ObjParam p) { return std::string(*p.getValue()); }
std::string wire(ObjMethod m) { return std::string(*m.getValue()); }
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// One parameter of the record at `position` of the list the server sends.
PeerParameter at(std::int32_t position, ObjParam name, std::string_view value) {
    return {wire(name) + "@@@" + std::to_string(position), bytesOf(value), std::nullopt};
}

// A server that asks for a factor verification and keeps the client waiting for `rounds` wait rounds.
PeerSetup waitingVerification(std::string_view delay, std::int32_t rounds) {
    PeerSetup setup;
    setup.xuMethod = wire(ObjMethod::VOM_VERIFY_LF);
    setup.xu2Parameters = {at(0, ObjParam::VO_PAR_OBJECT_OWNER_NAME, "peer.example"), at(0, ObjParam::VO_PAR_WAITING_DELAY, delay)};
    setup.waitRounds = rounds;
    return setup;
}

// The objects of these runs only record what the engine asked of them; a
// factor verification installs a wait record from its request's parameters,
// and each wait answer ends the wait once the server says it is done.
class ExtendedUseFixture {
public:
    explicit ExtendedUseFixture(PeerSetup setup)
        : objects(
              log, [this](RecordingObjectPort& port) { configure(port); },
              [](EOPTypeName type, VornObjectMethod method) {
                  return type == EOPTypeName::EOP_TYPE_0_VORN_MGMT && (method == ObjMethod::VOM_VERIFY_LF || method == ObjMethod::VOM_READ);
              }),
          peer(std::move(setup)),
          sender(std::make_shared<VornPeerSender>(peer)) {}

    RunOutcome run(VornPeer::Operation operation, VornPeer* other = nullptr) {
        VornPeer& target = other ? *other : peer;
        target.expect(operation);
        TestRunDriver driver(store, io, other ? std::make_shared<VornPeerSender>(*other) : sender);
        driver.sleeper = &sleeper;
        driver.waitRoundLimit = 10;
        return driver.run();
    }

    void configure(RecordingObjectPort& port) {
        port.onXu2 = [this](EOPTypeName, VornObjectMethod method, VornCoreIdRecord& record, VornCoreRunEngine& engine) {
            auto& e = dynamic_cast<VornCoreEngine&>(engine);
            if (method != ObjMethod::VOM_VERIFY_LF) {
                return;
            }
            const auto input = e.getActionInputRecord();
            if (input->isActionParameter(ObjParam::VO_PAR_WAITING_DELAY)) {
                auto wait = std::make_shared<VornCoreWaitControlRecord>();
                wait->setWaitingRequest(true);
                wait->setCommand(WaitMessage::WAIT_MESSAGE_XW);
                wait->setDelay(input->getIntegerActionParameter(ObjParam::VO_PAR_WAITING_DELAY));
                wait->setPersonalObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
                wait->setPersonalObjectMethod(ObjMethod::VOM_VERIFY_LF);
                e.setWaitingControl(wait);
            }
            for (const auto& r : references) {
                e.addReferenceAuthVector(r);
            }
            owners.push_back(VornCoreChars::toUtf8(record.getSpid()).value_or(""));
        };
        port.onXuwr = [this](EOPTypeName, VornObjectMethod, VornCoreIdRecord&, VornCoreRunEngine& engine,
                             const KELMARresponse&) {
            auto& e = dynamic_cast<VornCoreEngine&>(engine);
            for (const auto& r : references) {
                const auto result = e.getAuthVectorResultItem(r->getType());
                outcomes.push_back(!result ? "none" : result->isSuccess() ? "success" : result->isLocked() ? "locked" : "failure");
            }
            if (e.getActionInputRecord()->getExtObjectStatus(ObjParam::VOMP_R_STATUS) != VornReturnCode::VORN_RC_WFC) {
                e.getWaitingControl()->setWaitingRequest(false);
            }
            if (roundsWithoutStatus) {
                e.setStatusVorn(VornReturnCode::VORN_RC_UNKNOWN);
            }
        };
    }

    std::vector<std::string> objectCalls() const {
        std::vector<std::string> out;
        for (const auto& c : *log) {
            if (c.rfind("xu2:", 0) == 0 || c.rfind("xuwr:", 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }

    CallLog log = std::make_shared<std::vector<std::string>>();
    ObjectPortScope objects;
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    VornPeer peer;
    std::shared_ptr<VornPeerSender> sender;
    RecordingSleeper sleeper;
    std::vector<std::shared_ptr<VornCoreAuthVector>> references;
    std::vector<std::string> owners;
    std::vector<std::string> outcomes;
    // The object leaves the run's status unknown after each wait answer.
    bool roundsWithoutStatus = false;
};

struct DispatchCase {
    const char* name;
    VornObjectMethod method;  // the method the server asks for
    std::vector<PeerParameter> records;
    std::vector<std::string> calls;
    std::string clientStatus;  // empty: the exchange completed
};

class PeerRunExtendedUseDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(PeerRunExtendedUseDispatch, RecordsRunOrStopAsTheirIdentityAndRightAllow) {
    const DispatchCase& c = GetParam();
    PeerSetup setup;
    setup.xuMethod = wire(c.method);
    setup.xu2Parameters = c.records;
    ExtendedUseFixture f(setup);
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    // Another provider's identity in the same slot.
    PeerSetup otherSetup;
    otherSetup.spid = "other.example";
    VornPeer other(otherSetup);
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT, &other).error);
    ASSERT_EQ(f.store->getMemory().size(), 2u);
    f.log->clear();

    const RunOutcome use = f.run(VornPeer::Operation::EXUSE);
    ASSERT_FALSE(use.error) << *use.error << " / " << f.peer.lastFailure();
    EXPECT_EQ(f.objectCalls(), c.calls);
    if (c.clientStatus.empty()) {
        EXPECT_TRUE(f.peer.completed()) << f.peer.lastFailure();
        EXPECT_EQ(use.status, VornReturnCode::VORN_RC_OK);
        EXPECT_EQ(use.authKey, f.peer.expectedAuthKey());
    } else {
        EXPECT_EQ(f.peer.clientStatus(), std::optional<std::string>(c.clientStatus));
        EXPECT_FALSE(use.authKey);
    }
}

const std::string kVerify = "xu2:EOP_TYPE_0_VORN_MGMT:VOM_VERIFY_LF";

INSTANTIATE_TEST_SUITE_P(
    PeerRunExtendedUse, PeerRunExtendedUseDispatch,
    ::testing::Values(
        // The own identity's built-in management object runs the method.
        DispatchCase{"OwnIdentity", ObjMethod::VOM_VERIFY_LF, {at(0, ObjParam::VO_PAR_OBJECT_OWNER_NAME, "peer.example")}, {kVerify}, ""},
        // A first record that addresses no object is passed over; the next runs.
        DispatchCase{"FirstWithoutObjectSkipped",
                     ObjMethod::VOM_LIST,
                     {at(0, ObjParam::VO_PAR_WAITING_MESSAGE, "XW"), at(1, ObjParam::VO_PAR_ACTION, wire(ObjMethod::VOM_VERIFY_LF))},
                     {kVerify},
                     ""},
        // A later one is a missing object, and nothing after it runs.
        DispatchCase{"LaterWithoutObjectStops",
                     ObjMethod::VOM_VERIFY_LF,
                     {at(0, ObjParam::VO_PAR_OBJECT_OWNER_NAME, "peer.example"), at(1, ObjParam::VO_PAR_ACTION, wire(ObjMethod::VOM_LIST)),
                      at(2, ObjParam::VO_PAR_OBJECT_OWNER_NAME, "peer.example"), at(2, ObjParam::VO_PAR_ACTION, wire(ObjMethod::VOM_VERIFY_LF))},
                     {kVerify},
                     "NEO"},
        // Another provider's identity: no right for its built-in object, but
        // the records after it still run.
        DispatchCase{"AnotherProvidersIdentityRefused",
                     ObjMethod::VOM_VERIFY_LF,
                     {at(0, ObjParam::VO_PAR_OBJECT_OWNER_NAME, "other.example"),
                      at(1, ObjParam::VO_PAR_OBJECT_OWNER_NAME, "peer.example"), at(1, ObjParam::VO_PAR_ACTION, wire(ObjMethod::VOM_VERIFY_LF))},
                     {kVerify},
                     "NER"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeerRunExtendedUse, ThreeChainedWaitRoundsPauseAsTheGenerationSays) {
    for (const std::int32_t version : {6, 10}) {
        SCOPED_TRACE(version);
        PeerSetup setup = waitingVerification("2", 3);
        setup.outVersion = version;
        ExtendedUseFixture f(setup);
        ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
        const RunOutcome use = f.run(VornPeer::Operation::EXUSE);
        ASSERT_FALSE(use.error) << *use.error << " / " << f.peer.lastFailure();
        EXPECT_EQ(use.status, VornReturnCode::VORN_RC_OK);
        EXPECT_EQ(use.authKey, f.peer.expectedAuthKey());
        // Each round's signatures held on both sides over the re-rooted transcripts.
        EXPECT_EQ(f.peer.waitRounds(), 3);
        EXPECT_TRUE(f.peer.lastFailure().empty()) << f.peer.lastFailure();
        const std::int64_t pause = version >= 7 ? 2 : 2000;
        EXPECT_EQ(f.sleeper.requests(), (std::vector<std::int64_t>{pause, pause, pause}));
        EXPECT_TRUE(f.io->warnings.empty());
    }
}

// The provider's id of the second message in another case: the client
// takes it as the same provider, and the server's signature covers the id
// as it was sent.
TEST(PeerRunExtendedUse, TheProviderIdOfTheSecondMessageIsSignedAsSent) {
    ExtendedUseFixture f(waitingVerification("1", 1));
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    bool changed = false;
    f.peer.setFieldHook([&](std::string_view message, std::string_view field, Bytes& value) {
        if (message == "xu2" && field == "spId") {
            const std::string other = "PEER.Example";
            value.assign(other.begin(), other.end());
            changed = true;
        }
    });
    const RunOutcome use = f.run(VornPeer::Operation::EXUSE);
    EXPECT_TRUE(changed);
    ASSERT_FALSE(use.error) << *use.error << " / " << f.peer.lastFailure();
    EXPECT_TRUE(f.peer.completed()) << f.peer.lastFailure();
    EXPECT_EQ(use.status, VornReturnCode::VORN_RC_OK);
    EXPECT_EQ(use.authKey, f.peer.expectedAuthKey());
}

TEST(PeerRunExtendedUse, AWaitMessageAfterARoundWithoutStatusIsSignedWithTheOkItCarries) {
    PeerSetup setup = waitingVerification("0", 3);
    ExtendedUseFixture f(setup);
    f.roundsWithoutStatus = true;
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    const RunOutcome use = f.run(VornPeer::Operation::EXUSE);
    ASSERT_FALSE(use.error) << *use.error << " / " << f.peer.lastFailure();
    // The server checked each later wait message's signature over the status the message carries.
    EXPECT_EQ(f.peer.waitRounds(), 3);
    EXPECT_TRUE(f.peer.lastFailure().empty()) << f.peer.lastFailure();
    EXPECT_EQ(use.status, VornReturnCode::VORN_RC_OK);
    EXPECT_EQ(use.authKey, f.peer.expectedAuthKey());
}

TEST(PeerRunExtendedUse, ReturnedVectorsEvaluateToSuccessLockedAndFailure) {
    PeerSetup setup = waitingVerification("0", 1);
    const Bytes one = bytesOf("reference-one");
    const Bytes two = bytesOf("reference-two");
    const Bytes three = bytesOf("reference-three");
    setup.xuwrVectors = {{AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, one, PeerSetup::Outcome::SUCCESS},
                         {AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR, two, PeerSetup::Outcome::LOCKED},
                         {AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR, three, PeerSetup::Outcome::FAILURE}};
    ExtendedUseFixture f(setup);
    for (const auto& [type, value] : {std::pair{AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, one},
                                      std::pair{AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR, two},
                                      std::pair{AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR, three},
                                      std::pair{AuthVectorType::AUTH_VECTOR_ITEM_SMS_BINDING, one}}) {
        auto v = std::make_shared<VornCoreAuthVector>();
        v->setType(type);
        v->setAuthValue(value);
        f.references.push_back(v);
    }
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    const RunOutcome use = f.run(VornPeer::Operation::EXUSE);
    ASSERT_FALSE(use.error) << *use.error << " / " << f.peer.lastFailure();
    // A reference the server did not answer yields no result.
    EXPECT_EQ(f.outcomes, (std::vector<std::string>{"success", "locked", "failure", "none"}));
}

TEST(PeerRunExtendedUse, AFlippedExEndsInAnErrorAtTheFinalAcknowledgement) {
    PeerSetup setup;
    setup.variant = APTypeName::AP_4_UKP;
    setup.xuMethod = wire(ObjMethod::VOM_VERIFY_LF);
    setup.xu2Parameters = {};
    ExtendedUseFixture f(setup);
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    const auto anticopy = f.store->getMemory()[0]->getAnticopyBuffer();
    std::vector<OptBytes> before;
    for (const auto& v : anticopy) {
        before.push_back(v->getAuthValue());
    }
    f.peer.setup().tamper = {PeerSetup::Tamper::EX};
    f.peer.setup().answerDespiteFailure = true;
    const RunOutcome use = f.run(VornPeer::Operation::EXUSE);
    ASSERT_FALSE(use.error) << *use.error << " / " << f.peer.lastFailure();
    EXPECT_EQ(use.status, VornReturnCode::VORN_RC_ERR);
    EXPECT_FALSE(use.authKey);
    EXPECT_EQ(f.io->warnings, std::vector<VornCoreMessageCode>{VornCoreMessageCode::FAKED_SERVICE_PROVIDER});
    // The anti-copy history did not move on a key that is not genuine.
    std::vector<OptBytes> after;
    for (const auto& v : f.store->getMemory()[0]->getAnticopyBuffer()) {
        after.push_back(v->getAuthValue());
    }
    EXPECT_EQ(after, before);
}

TEST(PeerRunExtendedUse, AFlippedWaitAnswerSignatureIsAFakedServer) {
    PeerSetup setup = waitingVerification("1", 2);
    ExtendedUseFixture f(setup);
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    f.peer.setup().tamper = {PeerSetup::Tamper::XUWR_SY};
    const RunOutcome use = f.run(VornPeer::Operation::EXUSE);
    ASSERT_TRUE(use.error);
    EXPECT_EQ(*use.error, std::string(CoreErrors::CRYPTO_ERR));
    EXPECT_EQ(f.io->warnings, std::vector<VornCoreMessageCode>{VornCoreMessageCode::FAKED_SERVICE_PROVIDER});
    EXPECT_EQ(f.peer.waitRounds(), 1);
}

struct DelayRow {
    std::int32_t delay;
    std::int32_t version;
    std::int64_t millis;
};

TEST(PeerRunExtendedUseDelay, OneConversionToMillisecondsIn64Bits) {
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    for (const DelayRow& row : std::vector<DelayRow>{{5, 6, 5000},
                                                     {5, 7, 5},
                                                     {1, 0, 1000},
                                                     {0, 6, 0},
                                                     {0, 10, 0},
                                                     {-1, 6, 0},
                                                     {-250, 10, 0},
                                                     {huge, 6, 2147483647000LL},
                                                     {huge, 7, 2147483647LL}}) {
        EXPECT_EQ(VornCoreWaitControlRecord::delayMillis(row.delay, row.version), row.millis)
            << row.delay << " at " << row.version;
    }
}

}  // namespace
}  // namespace vorn
