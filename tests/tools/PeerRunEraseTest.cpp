#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RecordingEnginePorts.h"
#include "RecordingIOEnv.h"
#include "TestRunDriver.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/NetworkOperationException.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {
namespace {

using test::CallLog;
using test::LocalFactorScope;
using test::RecordingIOEnv;
using test::RecordingLocalFactorPort;
using test::RunOutcome;
using test::TestRunDriver;

// Hands requests to the peer and lets a test look at the client's memory at
// the moment a request leaves, or fail the network there.
class WatchingSender : public VornPeerSender {
public:
    using VornPeerSender::VornPeerSender;
    std::function<void(const KELMARrequest&)> onSend;
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override {
        if (onSend) {
            onSend(request);
        }
        return VornPeerSender::transportXML(request);
    }
};

std::string wireName(VornObjectParameter p) { return std::string(*p.getValue()); }

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class EraseFixture {
public:
    explicit EraseFixture(PeerSetup setup, RecordingLocalFactorPort::Answers answers = {})
        : factors(log, std::move(answers)), peer(std::move(setup)), sender(std::make_shared<WatchingSender>(peer)) {}

    RunOutcome run(VornPeer::Operation operation) {
        peer.expect(operation);
        TestRunDriver driver(store, io, sender);
        driver.secondary = secondary;
        driver.secondarySender = secondarySender;
        return driver.run();
    }

    // The calls of the erase on the local-factor manager, in order.
    std::vector<std::string> eraseCalls() const {
        static const std::set<std::string> names{
            "clearCurrentVornSharedSecretArchive", "removeRF", "setCurrentDummyVornSharedSecret", "updateLf",
            "resetLocalReplica", "clearReplicaVuxSpid", "syncStore", "removeServiceProvider", "removeTheVuxLfs",
            "setCurrentVornSharedSecret:none", "setCurrentVornSharedSecretId", "resetMyHomeVux",
            "removeMyReplicaFactor:final"};
        std::vector<std::string> out;
        for (const auto& call : *log) {
            if (names.count(call) || call.rfind("doRecoverPersonalFactor", 0) == 0 || call.rfind("updateLf", 0) == 0) {
                out.push_back(call);
            }
        }
        return out;
    }

    CallLog log = std::make_shared<std::vector<std::string>>();
    LocalFactorScope factors;
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    VornPeer peer;
    std::shared_ptr<WatchingSender> sender;
    TestRunDriver::Secondary secondary;
    std::shared_ptr<VornSender> secondarySender;
};

bool allZero(const OptBytes& b) { return b && std::all_of(b->begin(), b->end(), [](std::uint8_t c) { return c == 0; }); }

struct EraseRow {
    std::int32_t version;
    std::vector<std::string> calls;
};

class PeerRunEraseVersions : public ::testing::TestWithParam<EraseRow> {};

TEST_P(PeerRunEraseVersions, TheIdentityGoesWithTheLocalFactorCleanUpOfItsVersion) {
    const EraseRow& row = GetParam();
    PeerSetup setup;
    setup.outVersion = row.version;
    EraseFixture f(setup);
    const RunOutcome init = f.run(VornPeer::Operation::INIT);
    ASSERT_FALSE(init.error) << *init.error << " / " << f.peer.lastFailure();
    ASSERT_TRUE(f.peer.completed()) << f.peer.lastFailure();
    f.log->clear();
    const auto record = f.store->getMemory().at(0);

    const RunOutcome erase = f.run(VornPeer::Operation::ERASE);
    ASSERT_FALSE(erase.error) << *erase.error << " / " << f.peer.lastFailure();
    ASSERT_TRUE(f.peer.completed()) << f.peer.lastFailure();
    EXPECT_TRUE(f.peer.identities()[0].erased);
    EXPECT_EQ(f.eraseCalls(), row.calls);
    EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    EXPECT_TRUE(allZero(record->getUid()));
    EXPECT_EQ(f.io->providersRemoved, 1);
    EXPECT_TRUE(f.io->warnings.empty());

    // A second erase of the same provider finds no usable identity.
    f.io->warnings.clear();
    f.peer.expect(VornPeer::Operation::ERASE);
    const_cast<PeerIdentity&>(f.peer.identities()[0]).erased = false;
    const RunOutcome again = f.run(VornPeer::Operation::ERASE);
    ASSERT_FALSE(again.error) << *again.error;
    EXPECT_EQ(f.peer.clientStatus(), std::optional<std::string>("USP"));
    EXPECT_EQ(f.io->warnings, std::vector<VornCoreMessageCode>{VornCoreMessageCode::UNKNOWN_SERVICE_PROVIDER});
}

INSTANTIATE_TEST_SUITE_P(
    PeerRunErase, PeerRunEraseVersions,
    ::testing::Values(
        // Below 6 only the record's own removal (its replica factor) remains.
        EraseRow{5, {"removeMyReplicaFactor:final"}},
        // From 6 the server's local-factor entries go before the reply is built.
        EraseRow{6,
                 {"clearCurrentVornSharedSecretArchive", "setCurrentDummyVornSharedSecret", "removeServiceProvider",
                  "removeTheVuxLfs", "removeMyReplicaFactor:final"}},
        // From 10 they go after it, and the replica factor is removed twice;
        // the store is written once the identity is marked removed, not in between.
        EraseRow{10,
                 {"clearCurrentVornSharedSecretArchive", "removeRF", "setCurrentDummyVornSharedSecret",
                  "removeServiceProvider", "removeTheVuxLfs", "removeRF", "removeMyReplicaFactor:final"}}),
    [](const auto& info) { return "Version" + std::to_string(info.param.version); });

TEST(PeerRunErase, TheRecordIsRemovedAndItsUidZeroedBeforeTheReplyLeaves) {
    EraseFixture f{PeerSetup{}};
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    const auto record = f.store->getMemory().at(0);
    bool seen = false;
    f.sender->onSend = [&](const KELMARrequest& request) {
        if (request.getIe1R()) {
            // The provider is still listed while the exchange runs.
            EXPECT_EQ(f.io->providersRemoved, 0);
            EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
        }
        if (request.getIe2R()) {
            seen = true;
            EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
            EXPECT_TRUE(allZero(record->getUid()));
            EXPECT_EQ(f.io->providersRemoved, 1);
        }
    };
    const RunOutcome erase = f.run(VornPeer::Operation::ERASE);
    ASSERT_FALSE(erase.error) << *erase.error << " / " << f.peer.lastFailure();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(f.peer.completed()) << f.peer.lastFailure();
}

TEST(PeerRunErase, AFlippedSignatureLeavesTheRecordAndTheProviderEntry) {
    EraseFixture f{PeerSetup{}};
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    const auto record = f.store->getMemory().at(0);
    const Bytes uid = *record->getUid();
    f.peer.setup().tamper = {PeerSetup::Tamper::IE2_SY};
    const RunOutcome erase = f.run(VornPeer::Operation::ERASE);
    ASSERT_TRUE(erase.error);
    EXPECT_EQ(*erase.error, std::string(CoreErrors::CRYPTO_ERR));
    EXPECT_EQ(f.io->warnings, std::vector<VornCoreMessageCode>{VornCoreMessageCode::FAKED_SERVICE_PROVIDER});
    EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
    EXPECT_EQ(record->getUid(), uid);
    EXPECT_EQ(f.io->providersRemoved, 0);
    // The identity still opens.
    f.peer.setup().tamper.clear();
    const RunOutcome open = f.run(VornPeer::Operation::OPEN);
    ASSERT_FALSE(open.error) << *open.error << " / " << f.peer.lastFailure();
    EXPECT_EQ(open.authKey, f.peer.expectedAuthKey());
}

TEST(PeerRunErase, ANetworkErrorOnTheFirstReplyLeavesTheProviderListed) {
    EraseFixture f{PeerSetup{}};
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    f.sender->onSend = [](const KELMARrequest& request) {
        if (request.getIe1R()) {
            throw NetworkOperationException(std::string("unreachable"));
        }
    };
    const RunOutcome erase = f.run(VornPeer::Operation::ERASE);
    ASSERT_TRUE(erase.error);
    EXPECT_EQ(f.io->providersRemoved, 0);
    EXPECT_EQ(f.store->getMemory().at(0)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
}

TEST(PeerRunErase, AnotherServerOfAUserWithAHomeServerHasTheHomeServerCheckTheRevocation) {
    RecordingLocalFactorPort::Answers answers;
    answers.homeVux = true;
    answers.homeSpid = VornCoreChars::fromUtf8("home.example");
    answers.homeUrl = "https://home.example/VUX/services/R3";
    PeerSetup setup;
    // The erasing server names the user's home server and the identity there.
    setup.ie2Parameters = {{wireName(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_VID),
                            bytesOf("home.example"), Bytes{0x11, 0x22, 0x33}}};
    EraseFixture f(setup, answers);
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    f.log->clear();

    std::vector<std::string> asked;
    f.secondary = [&](TestRunDriver& nested, const std::string& url, const OptChars& spid,
                      const VornCoreRunPort::ActionRecords* records) {
        asked.push_back(url);
        asked.push_back(VornCoreChars::toUtf8(spid).value_or(""));
        asked.push_back(VornCoreChars::toUtf8(nested.getRevokeOrigineVux()).value_or(""));
        EXPECT_TRUE(records && records->size() == 1);
        if (records && records->size() == 1) {
            const auto& r = *records->front();
            EXPECT_EQ(r.getAction(), VornObjectMethod::VOM_VERIFY_REVOCATION);
            EXPECT_EQ(r.getObjectType(), EOPTypeName::EOP_TYPE_0_VORN_MGMT);
            EXPECT_EQ(VornCoreChars::toUtf8(r.getCharActionParameter(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID)),
                      std::optional<std::string>("peer.example"));
            EXPECT_EQ(r.getByteActionParameter(VornObjectParameter::VOMP_SYNC_VORN_MAP_VORN_ID),
                      OptBytes(Bytes{0x11, 0x22, 0x33}));
        }
        // The home server revoked the factor: it names the servers to tell,
        // the erasing one among them.
        auto answer = std::make_shared<VornCoreActionRecord>();
        answer->addStatusParameter(VornObjectParameter::VOMP_R_STATUS, VornReturnCode::VORN_RC_PIR);
        answer->addActionParameter(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID,
                                   VornCoreChars::fromUtf8("peer.example"));
        answer->addActionParameter(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID,
                                   VornCoreChars::fromUtf8("other.example"));
        nested.engine().setAllActionInputRecords({answer});
        return VornReturnCode(VornReturnCode::VORN_RC_OK);
    };
    const RunOutcome erase = f.run(VornPeer::Operation::ERASE);
    ASSERT_FALSE(erase.error) << *erase.error << " / " << f.peer.lastFailure();
    EXPECT_TRUE(f.peer.completed()) << f.peer.lastFailure();
    EXPECT_EQ(asked, (std::vector<std::string>{"https://home.example/VUX/services/R3", "home.example", "peer.example"}));
    const auto calls = f.eraseCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "doRecoverPersonalFactor:these:other.example");
    EXPECT_EQ(f.store->getMemory().at(0)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
}

// The engines of nested run drivers, for a test's lifetime.
class EngineScope {
public:
    EngineScope() { VornCoreEngine::install(); }
    ~EngineScope() { VornCoreRunEngine::ref.set(nullptr); }
};

TEST(PeerRunErase, TheHomeServerAnswersTheRevocationCheckInASecondaryExchange) {
    const std::string homeUrl = "https://home.example/VUX/services/R3";
    RecordingLocalFactorPort::Answers answers;
    answers.homeVux = true;
    answers.homeSpid = VornCoreChars::fromUtf8("home.example");
    answers.homeUrl = homeUrl;
    PeerSetup setup;
    setup.ie2Parameters = {{wireName(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_VID),
                            bytesOf("home.example"), Bytes{0x44, 0x55}}};
    EraseFixture f(setup, answers);
    EngineScope engines;
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    // The user's identity at the home server, which has revoked the factor
    // and names the servers to tell, the erasing one among them.
    PeerSetup homeSetup;
    homeSetup.spid = "home.example";
    homeSetup.sx3Parameters = {
        {wireName(VornObjectParameter::VOMP_R_STATUS), bytesOf("PIR"), std::nullopt},
        {wireName(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID), bytesOf("peer.example"), std::nullopt},
        {wireName(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID), bytesOf("other.example"), std::nullopt}};
    VornPeer home(homeSetup);
    auto homeSender = std::make_shared<VornPeerSender>(home, homeUrl);
    home.expect(VornPeer::Operation::INIT);
    TestRunDriver homeInit(f.store, f.io, homeSender);
    homeInit.url = homeUrl;
    ASSERT_FALSE(homeInit.run().error) << home.lastFailure();
    ASSERT_EQ(f.store->getMemory().size(), 2u);
    f.log->clear();

    f.secondarySender = homeSender;
    const RunOutcome erase = f.run(VornPeer::Operation::ERASE);
    ASSERT_FALSE(erase.error) << *erase.error << " / " << f.peer.lastFailure();
    EXPECT_TRUE(f.peer.completed()) << f.peer.lastFailure();
    EXPECT_TRUE(home.completed()) << home.lastFailure();
    // The home server heard which identity of which server is erased.
    const auto& asked = home.clientParameters();
    const auto named = [&](VornObjectParameter p, const Bytes& value) {
        return std::any_of(asked.begin(), asked.end(),
                           [&](const PeerParameter& q) { return q.name == wireName(p) && q.value == value; });
    };
    EXPECT_TRUE(named(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, bytesOf("peer.example")));
    EXPECT_TRUE(named(VornObjectParameter::VOMP_SYNC_VORN_MAP_VORN_ID, Bytes{0x44, 0x55}));
    // Recovery at the servers named, but neither at the erasing one nor twice.
    const auto calls = f.eraseCalls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("doRecoverPersonalFactor", 0) == 0; }),
              1)
        << ::testing::PrintToString(calls);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "doRecoverPersonalFactor:these:other.example"), calls.end());
    EXPECT_EQ(f.store->getMemory().at(0)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    EXPECT_EQ(f.store->getMemory().at(1)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
}

TEST(PeerRunErase, AnUnreachableHomeServerDoesNotStopTheErase) {
    RecordingLocalFactorPort::Answers answers;
    answers.homeVux = true;
    answers.homeSpid = VornCoreChars::fromUtf8("home.example");
    PeerSetup setup;
    setup.ie2Parameters = {{wireName(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_VID),
                            bytesOf("home.example"), Bytes{0x01}}};
    EraseFixture f(setup, answers);
    ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
    f.log->clear();
    std::int32_t calls = 0;
    f.secondary = [&](TestRunDriver&, const std::string&, const OptChars&, const VornCoreRunPort::ActionRecords*) {
        ++calls;
        throw NetworkOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
        return VornReturnCode(VornReturnCode::VORN_RC_ERR);
    };
    const RunOutcome erase = f.run(VornPeer::Operation::ERASE);
    ASSERT_FALSE(erase.error) << *erase.error << " / " << f.peer.lastFailure();
    EXPECT_EQ(calls, 1);
    for (const auto& call : f.eraseCalls()) {
        EXPECT_EQ(call.rfind("doRecoverPersonalFactor", 0), std::string::npos) << call;
    }
    EXPECT_EQ(f.store->getMemory().at(0)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
}

TEST(PeerRunErase, InPlaceOfTheChangesSecondStepFromGenerationSix) {
    for (const std::int32_t version : {5, 6, 10}) {
        SCOPED_TRACE(version);
        PeerSetup setup;
        setup.outVersion = version;
        EraseFixture f(setup);
        ASSERT_FALSE(f.run(VornPeer::Operation::INIT).error);
        f.peer.setup().eraseInsteadOfNext = true;
        const RunOutcome change = f.run(VornPeer::Operation::CHANGE);
        ASSERT_FALSE(change.error) << *change.error << " / " << f.peer.lastFailure();
        const auto record = f.store->getMemory().at(0);
        if (version >= 6) {
            EXPECT_TRUE(f.peer.completed()) << f.peer.lastFailure();
            EXPECT_TRUE(f.peer.identities()[0].erased);
            EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
            EXPECT_EQ(f.io->providersRemoved, 1);
        } else {
            // An older server's erase there is not one the client follows.
            EXPECT_FALSE(f.peer.identities()[0].erased);
            EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
            EXPECT_EQ(f.io->providersRemoved, 0);
        }
    }
}

}  // namespace
}  // namespace vorn
