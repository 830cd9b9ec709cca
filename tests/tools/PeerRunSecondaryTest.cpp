#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingIOEnv.h"
#include "TestRunDriver.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/run/VornCore.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {
namespace {

using test::RecordingIOEnv;
using test::RunOutcome;
using test::TestRunDriver;
using ObjParam = VornObjectParameter;

const std::string kHomeUrl = "https://home.example/VUX/services/R3";

std::string wire(ObjParam p) { return std::string(*p.getValue()); }
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A client that holds an identity at a second server, and secondary
// exchanges with that server on nested runs of the run driver.
class SecondaryFixture {
public:
    explicit SecondaryFixture(PeerSetup setup) : home(std::move(setup)) {
        VornCoreEngine::install();
        sender = std::make_shared<VornPeerSender>(home, kHomeUrl);
        home.expect(VornPeer::Operation::INIT);
        TestRunDriver driver(store, io, sender);
        driver.url = kHomeUrl;
        initial = driver.run();
    }
    ~SecondaryFixture() { VornCoreRunEngine::ref.set(nullptr); }

    // One secondary exchange on a new nested run, or again on the last one
    // (which then knows the provider and does not move the anti-copy history
    // on). The nested run stays for the test to read.
    VornReturnCode exchange(bool again = false) {
        if (!again || !nested) {
            nested = std::make_unique<VornCore>(0, VornCoreEnv(store, io), sender);
        }
        return nested->secondaryVuxCommunication(nullptr, kHomeUrl,
                                                 VornCoreChars::fromUtf8(std::string_view(home.setup().spid)), nullptr,
                                                 0, false, false);
    }

    VornCoreEngine& nestedEngine() { return dynamic_cast<VornCoreEngine&>(nested->getEngine()); }

    bool clientSent(ObjParam name) const {
        const auto& sent = home.clientParameters();
        return std::any_of(sent.begin(), sent.end(), [&](const PeerParameter& q) { return q.name == wire(name); });
    }

    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    VornPeer home;
    std::shared_ptr<VornPeerSender> sender;
    RunOutcome initial;
    std::unique_ptr<VornCore> nested;
};

class PeerRunSecondaryVersions : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(PeerRunSecondaryVersions, TheSecondaryKeyIsTheServersAtEveryGeneration) {
    const std::int32_t version = GetParam();
    PeerSetup setup;
    setup.spid = "home.example";
    // Parameters of the second message, read only from generation 8.
    setup.sx2Parameters = {{wire(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID), bytesOf("peer.example"), std::nullopt}};
    // The identity comes from a server of the same generation (below 5, of a current one).
    setup.outVersion = version >= 5 ? version : 10;
    SecondaryFixture f(setup);
    ASSERT_FALSE(f.initial.error) << *f.initial.error << " / " << f.home.lastFailure();
    f.home.setup().outVersion = version;
    const auto before = f.store->getMemory().at(0)->getAnticopyBuffer().front()->getAuthValue();

    EXPECT_EQ(f.exchange(), VornReturnCode::VORN_RC_OK) << f.home.lastFailure();
    EXPECT_TRUE(f.home.completed()) << f.home.lastFailure();
    ASSERT_TRUE(f.home.expectedSecAuthKey());
    EXPECT_EQ(f.nested->getSecAuthKey(), f.home.expectedSecAuthKey());
    EXPECT_EQ(f.nested->getSecondaryOutVersion(), version);
    // The client's software version goes to the secondary server from generation 6.
    EXPECT_EQ(f.clientSent(ObjParam::VOMP_VORN_SW_VERSION), version >= 6);
    // A new provider moves the anti-copy history on from generation 5.
    const auto after = f.store->getMemory().at(0)->getAnticopyBuffer().front()->getAuthValue();
    EXPECT_EQ(after != before, version >= 5);
    EXPECT_TRUE(f.io->warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(PeerRunSecondary, PeerRunSecondaryVersions, ::testing::Values(4, 5, 7, 8, 10),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

TEST(PeerRunSecondary, AProviderReachedAgainInTheRunDoesNotMoveTheAntiCopyHistory) {
    PeerSetup setup;
    setup.spid = "home.example";
    SecondaryFixture f(setup);
    ASSERT_FALSE(f.initial.error);
    ASSERT_EQ(f.exchange(), VornReturnCode::VORN_RC_OK) << f.home.lastFailure();
    EXPECT_FALSE(f.clientSent(ObjParam::VOMP_NO_DYNAMIC_ANTICOPY));
    const auto before = f.store->getMemory().at(0)->getAnticopyBuffer().front()->getAuthValue();
    EXPECT_EQ(f.exchange(true), VornReturnCode::VORN_RC_OK) << f.home.lastFailure();
    EXPECT_TRUE(f.clientSent(ObjParam::VOMP_NO_DYNAMIC_ANTICOPY));
    EXPECT_EQ(f.store->getMemory().at(0)->getAnticopyBuffer().front()->getAuthValue(), before);
    EXPECT_EQ(f.nested->getSecAuthKey(), f.home.expectedSecAuthKey());
}

// The provider's id of the second message in another case: the client
// takes it as the same provider, and the server's signature covers the id
// as it was sent.
TEST(PeerRunSecondary, TheProviderIdOfTheSecondMessageIsSignedAsSent) {
    PeerSetup setup;
    setup.spid = "home.example";
    SecondaryFixture f(setup);
    ASSERT_FALSE(f.initial.error);
    bool changed = false;
    f.home.setFieldHook([&](std::string_view message, std::string_view field, Bytes& value) {
        if (message == "sx2r" && field == "spId") {
            value = bytesOf("HOME.Example");
            changed = true;
        }
    });
    EXPECT_EQ(f.exchange(), VornReturnCode::VORN_RC_OK) << f.home.lastFailure();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(f.home.completed()) << f.home.lastFailure();
    EXPECT_FALSE(f.home.clientStatus());
    EXPECT_EQ(f.nested->getSecAuthKey(), f.home.expectedSecAuthKey());
}

TEST(PeerRunSecondary, TheFirstReturnNameWins) {
    PeerSetup setup;
    setup.spid = "home.example";
    setup.sx3Parameters = {{wire(ObjParam::VOMP_SECONDARY_VORN_RETURN_NAME) + "@@@0", bytesOf("first-name"), std::nullopt},
                           {wire(ObjParam::VOMP_SECONDARY_VORN_RETURN_NAME) + "@@@1", bytesOf("second-name"), std::nullopt}};
    SecondaryFixture f(setup);
    ASSERT_FALSE(f.initial.error);
    EXPECT_EQ(f.exchange(), VornReturnCode::VORN_RC_OK) << f.home.lastFailure();
    EXPECT_EQ(VornCoreChars::toUtf8(f.nested->getSecondaryVornReturnName()), std::optional<std::string>("first-name"));
    // A wait answer without a name leaves it.
    f.nested->secondaryVuxWaitServiceCall(kHomeUrl);
    EXPECT_EQ(f.home.waitRounds(), 1);
    EXPECT_EQ(VornCoreChars::toUtf8(f.nested->getSecondaryVornReturnName()), std::optional<std::string>("first-name"));
}

TEST(PeerRunSecondary, WaitRoundVectorsAreSignedOnlyFromGenerationFive) {
    for (const std::int32_t version : {3, 4, 5, 10}) {
        SCOPED_TRACE(version);
        PeerSetup setup;
        setup.spid = "home.example";
        setup.outVersion = version >= 5 ? version : 10;
        SecondaryFixture f(setup);
        ASSERT_FALSE(f.initial.error) << *f.initial.error;
        f.home.setup().outVersion = version;
        ASSERT_EQ(f.exchange(), VornReturnCode::VORN_RC_OK) << f.home.lastFailure();
        for (int round = 1; round <= 2; ++round) {
            auto v = std::make_shared<VornCoreAuthVector>();
            v->setType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
            v->setAuthValue(bytesOf("factor-proof"));
            f.nestedEngine().addInputAuthVector(v);
            // The peer checks each round's signature over the transcript of its generation.
            f.nested->secondaryVuxWaitServiceCall(kHomeUrl);
            EXPECT_TRUE(f.home.lastFailure().empty()) << f.home.lastFailure();
            EXPECT_EQ(f.home.lastRoundVectors(), 1);
        }
        EXPECT_EQ(f.home.waitRounds(), 2);
    }
}

// A secondary exchange binds nothing to a launch or to the server's
// certificate: its client proves the identity only (anti-copy history,
// hardware check). The server's set-up of its last launch and its own
// certificate, which an open must prove, are no part of it.
TEST(PeerRunSecondary, TheReplyIsCheckedWithoutTheServersLaunchBindingOrCertificate) {
    struct Row {
        const char* what;
        bool bindingKey;
        bool certificate;
    };
    const Row rows[] = {{"a launch's binding key", true, false},
                        {"the server's certificate", false, true},
                        {"both", true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PeerSetup setup;
        setup.spid = "home.example";
        SecondaryFixture f(setup);
        ASSERT_FALSE(f.initial.error) << *f.initial.error;
        if (row.bindingKey) {
            f.home.setup().bindingKey = bytesOf("binding-key-of-the-last-launch");
        }
        if (row.certificate) {
            f.home.setup().r3Certificate = bytesOf("the-server's-certificate");
        }
        EXPECT_EQ(f.exchange(), VornReturnCode::VORN_RC_OK) << f.home.lastFailure();
        EXPECT_TRUE(f.home.completed());
        EXPECT_EQ(f.home.lastFailure(), "");
        EXPECT_EQ(f.nested->getSecAuthKey(), f.home.expectedSecAuthKey());
    }
}

TEST(PeerRunSecondary, AnExThatDoesNotOpenGivesAnErrorAndNoKey) {
    PeerSetup setup;
    setup.spid = "home.example";
    setup.variant = APTypeName::AP_4_UKP;
    setup.sx3Parameters = {{wire(ObjParam::VOMP_SECONDARY_VORN_RETURN_NAME), bytesOf("a-name"), std::nullopt}};
    SecondaryFixture f(setup);
    ASSERT_FALSE(f.initial.error) << *f.initial.error;
    const auto anticopy = f.store->getMemory().at(0)->getAnticopyBuffer().front()->getAuthValue();
    f.home.setup().tamper = {PeerSetup::Tamper::EX};
    f.home.setup().answerDespiteFailure = true;
    EXPECT_EQ(f.exchange(), VornReturnCode::VORN_RC_ERR);
    EXPECT_EQ(f.nestedEngine().getStatusVorn(), VornReturnCode::VORN_RC_ERR);
    EXPECT_FALSE(f.nested->getSecAuthKey());
    EXPECT_FALSE(f.nested->getSecondaryVornReturnName());
    EXPECT_EQ(f.store->getMemory().at(0)->getAnticopyBuffer().front()->getAuthValue(), anticopy);
}

// A server at which the client holds no identity answers the secondary
// exchange's opening with an init: the creation mode decides whether the
// client follows it (1 and 2) or ends the exchange (0); in mode 2 a server
// that does not make one ends it too.
TEST(PeerRunSecondary, TheCreationModeDecidesOnAnInitInPlaceOfTheExchange) {
    struct Row {
        std::int32_t mode;
        bool serverInits;
        bool made;
    };
    const Row rows[] = {{0, true, false}, {1, true, true}, {2, true, true}, {2, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << row.mode << (row.serverInits ? ", init" : ", no init"));
        VornCoreEngine::install();
        auto store = std::make_shared<VornCoreInMemoryStore>();
        auto io = std::make_shared<RecordingIOEnv>();
        PeerSetup setup;
        setup.spid = "home.example";
        if (row.serverInits) {
            setup.initInsteadOfNext = PeerSetup::InitInstead::AFTER_FIRST_REPLY;
        }
        VornPeer home(setup);
        auto sender = std::make_shared<VornPeerSender>(home, kHomeUrl);
        VornCore nested(0, VornCoreEnv(store, io), sender);
        const VornReturnCode status = nested.secondaryVuxCommunication(
            nullptr, kHomeUrl, VornCoreChars::fromUtf8(std::string_view("home.example")), nullptr, row.mode, false, false);
        if (row.made) {
            EXPECT_EQ(status, VornReturnCode::VORN_RC_OK) << home.lastFailure();
            EXPECT_TRUE(home.completed()) << home.lastFailure();
            ASSERT_EQ(store->getMemory().size(), 1U);
            ASSERT_EQ(home.identities().size(), 1U);
            EXPECT_EQ(store->getMemory().at(0)->getUid(), std::optional<Bytes>(home.identities()[0].uid));
            EXPECT_EQ(store->getMemory().at(0)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
            // The exchange went on with the new identity to its key.
            ASSERT_TRUE(home.expectedSecAuthKey());
            EXPECT_EQ(nested.getSecAuthKey(), home.expectedSecAuthKey());
        } else {
            EXPECT_EQ(status, VornReturnCode::VORN_RC_ERR);
            EXPECT_TRUE(store->getMemory().empty());
            EXPECT_FALSE(nested.getSecAuthKey());
        }
        VornCoreRunEngine::ref.set(nullptr);
    }
}

// Two clients, each with its identity at the same server, whose secondary
// exchanges interleave: each goes on with its own exchange.
TEST(PeerRunSecondary, TwoClientsInterleavingTheirExchangesEachKeepTheirOwn) {
    VornCoreEngine::install();
    PeerSetup setup;
    setup.spid = "home.example";
    VornPeer home(setup);
    auto sender = std::make_shared<VornPeerSender>(home, kHomeUrl);
    struct Client {
        std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
        std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
        std::unique_ptr<VornCore> nested;
        OptBytes key;
    };
    Client clients[2];
    for (Client& c : clients) {
        home.expect(VornPeer::Operation::INIT);
        TestRunDriver driver(c.store, c.io, sender);
        driver.url = kHomeUrl;
        ASSERT_FALSE(driver.run().error) << home.lastFailure();
    }
    ASSERT_EQ(home.identities().size(), 2U);
    for (Client& c : clients) {
        c.nested = std::make_unique<VornCore>(0, VornCoreEnv(c.store, c.io), sender);
        ASSERT_EQ(c.nested->secondaryVuxCommunication(nullptr, kHomeUrl,
                                                      VornCoreChars::fromUtf8(std::string_view("home.example")),
                                                      nullptr, 0, false, false),
                  VornReturnCode::VORN_RC_OK)
            << home.lastFailure();
        c.key = home.expectedSecAuthKey();
        ASSERT_TRUE(c.key);
        EXPECT_EQ(c.nested->getSecAuthKey(), c.key);
    }
    EXPECT_NE(clients[0].key, clients[1].key);
    // The first client's wait rounds come after the second one opened its exchange.
    for (int round = 0; round < 2; ++round) {
        for (Client& c : clients) {
            c.nested->secondaryVuxWaitServiceCall(kHomeUrl);
            EXPECT_TRUE(home.lastFailure().empty()) << home.lastFailure();
            EXPECT_EQ(dynamic_cast<VornCoreEngine&>(c.nested->getEngine()).getStatusVorn(),
                      VornReturnCode::VORN_RC_OK);
        }
    }
    EXPECT_EQ(home.waitRounds(), 4);
    VornCoreRunEngine::ref.set(nullptr);
}

std::optional<std::string> textParameter(const VornCoreEngine& engine, ObjParam name) {
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (record && record->isActionParameter(name)) {
            return record->getStringActionParameter(name);
        }
    }
    return std::nullopt;
}

// A hook serves the secondary exchange's rounds: it reads what the client
// sent, deciphered, and answers parameters and verdicts on the client's items.
TEST(PeerRunSecondary, AHookServesTheRoundsWithTheClientsParametersAndJudgesItsItems) {
    PeerSetup setup;
    setup.spid = "home.example";
    SecondaryFixture f(setup);
    ASSERT_FALSE(f.initial.error) << *f.initial.error;
    const Bytes value = bytesOf("the-link-value");
    std::vector<VornPeer::Round> rounds;
    std::function<bool(AuthVectorType, const Bytes&)> carries;
    f.home.setRoundHook([&](const VornPeer::Round& round) -> std::optional<VornPeer::RoundAnswer> {
        rounds.push_back(round);
        VornPeer::RoundAnswer answer;
        if (round.kind == VornPeer::Round::Kind::SECONDARY_REPLY) {
            answer.parameters = {{wire(ObjParam::VOMP_SECONDARY_VORN_RETURN_NAME), bytesOf("from-the-hook"), std::nullopt}};
            return answer;
        }
        carries = round.carries;
        answer.parameters = {{wire(ObjParam::VOMP_R_STATUS), bytesOf("MRR"), std::nullopt}};
        // The item is judged as right or wrong by the round's number.
        const bool right = rounds.size() == 2;
        answer.verdicts = {{AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, right ? value : bytesOf("other"), true}};
        return answer;
    });
    ASSERT_EQ(f.exchange(), VornReturnCode::VORN_RC_OK) << f.home.lastFailure();
    ASSERT_EQ(rounds.size(), 1U);
    EXPECT_EQ(rounds[0].kind, VornPeer::Round::Kind::SECONDARY_REPLY);
    EXPECT_EQ(rounds[0].status, "OK");
    EXPECT_EQ(VornCoreChars::toUtf8(f.nested->getSecondaryVornReturnName()), std::optional<std::string>("from-the-hook"));

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        VornCoreEngine& engine = f.nestedEngine();
        const auto& identity = *f.store->getMemory().at(0);
        engine.getActionOutputRecord().addActionParameter(ObjParam::VOMP_MEETING_ROOM_ID,
                                                          OptChars(VornCoreChars::fromUtf8(std::string_view("room-7"))));
        engine.prepareLocalLinkAntiAttack(&identity, value, AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, 10);
        engine.prepareLocalLinkAntiAttackReference(&identity, value, AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK,
                                                   10);
        f.nested->secondaryVuxWaitServiceCall(kHomeUrl);
        EXPECT_TRUE(f.home.lastFailure().empty()) << f.home.lastFailure();
        ASSERT_EQ(rounds.size(), static_cast<std::size_t>(round + 1));
        const VornPeer::Round& seen = rounds.back();
        EXPECT_EQ(seen.kind, VornPeer::Round::Kind::SECONDARY_WAIT);
        ASSERT_FALSE(seen.parameters.empty());
        EXPECT_EQ(seen.parameters.back().name, wire(ObjParam::VOMP_MEETING_ROOM_ID));
        EXPECT_EQ(seen.parameters.back().value, std::optional<Bytes>(bytesOf("room-7")));
        // The hook can tell the value the client's item carries from another, after the round too.
        EXPECT_TRUE(carries(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, value));
        EXPECT_FALSE(carries(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, bytesOf("other")));
        EXPECT_FALSE(carries(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, value));
        // The client reads the answer's parameters and the verdict on its item.
        EXPECT_EQ(textParameter(engine, ObjParam::VOMP_R_STATUS), std::optional<std::string>("MRR"));
        const auto verdict = engine.getAuthVectorResultItem(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK);
        ASSERT_TRUE(verdict);
        EXPECT_EQ(verdict->isSuccess(), round == 1);
        engine.removeLocalLinkAntiAttackReference(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, 10);
        engine.cleanInputAuthVector();
    }
}

}  // namespace
}  // namespace vorn
