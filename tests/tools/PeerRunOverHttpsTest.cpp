/*
 * Runs inits and opens through the public entry and compares three views of each run: the client's
 * result, the identity store, and what the reference server and its peer recorded. The fixture
 * starts the server first, writes the server's certificate authority to a file, and builds the
 * HTTPS client on that file. Every run asks the server for a new launch and builds a new sender
 * and entry, but the store belongs to the fixture. An init therefore leaves the identity that a
 * later open in the same test uses, so the order of runs within a test matters.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "RecordingIOEnv.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "core/records/BrowserControlSet.h"
#include "core/VornCoreChars.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunEngine.h"
#include "env/VornCorePublic.h"
#include "foundation/text/Base64.h"
#include "foundation/records/Serializer.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/run/RecordingSleeper.h"
#include "transport/VornSenderHttp.h"

namespace vorn {
namespace {

using test::RecordingIOEnv;

// The client's runs through the SOAP sender, over HTTPS to the reference
// server with the test peer behind it.
class PeerRunOverHttps : public ::testing::Test {
protected:
    void SetUp() override {
        VornCoreEngine::install();
        VornCoreMath::sleeper.set(sleeper);
        server.start();
        // The port in the name keeps servers that run at the same time from overwriting each
        // other's file in a shared temporary directory. It is read after the server has started.
        caFile = ::testing::TempDir() + "vorn-peer-ca-" + std::to_string(server.httpsPort()) + ".pem";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the client is built on it.
        std::ofstream(caFile, std::ios::trunc) << server.certificates().authorityPem();
        auto settings = std::make_shared<TransportSettings>();
        settings->caFile = caFile;
        
        client = std::make_shared<HttpClient>(settings);
    }
    // These slots are global and outlive the fixture, so each is emptied here to keep one test's
    // objects out of the next. The object handlers are cleared after every test, although only the
    // set-up command test installs an object set.
    void TearDown() override {
        VornCoreExtObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
        server.stop();
        std::remove(caFile.c_str());
    }

    // A run of a scanned request (no binding) with the launch's values.
    VornCoreResult run(RefProtocolSide::Run kind, std::shared_ptr<HttpClient> over = nullptr) {
        // The launch comes first because it supplies the authentication id and binding key that
        // the input below must carry for this run.
        const RefServer::Launch launch = server.newLaunch(kind, true);
        // A test can pass its own client for a single run; without one the fixture's client is
        // used.
        auto sender = std::make_shared<VornSenderHttp>(server.r3Url(true), over ? over : client);
        VornCorePublic entry(0, VornCoreEnv(store, io));
        VornCoreInput input;
        input.setAuthId(launch.authId);
        input.setVuxUrl(server.r3Url(true));
        input.setBindingKey(launch.bindingKey);
        return entry.start(sender, input, VornInputType::VORN_INP_TYPE_QR_CODE);
    }
    // Looks only at whether there is a key. Tests that care which key it is compare it with the
    // server's as well.
    static bool succeeded(const VornCoreResult& result) { return result.getAuthKey().has_value(); }

    // Joins the serialized records in store order, so two calls give equal text only if no
    // serialized field, record count or order has changed in between.
    std::string records() const {
        std::string text;
        for (const auto& record : store->getMemory()) {
            text += Serializer::serialize(*record);
        }
        return text;
    }

    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<RefPeerProtocolSide> peer = std::make_shared<RefPeerProtocolSide>();
    // Has to stay below the peer: members are initialised in the order of declaration, and this
    // initialiser reads it.
    RefServer server{RefServerOptions{}, peer};
    std::string caFile;
    std::shared_ptr<HttpClient> client;
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
};

TEST_F(PeerRunOverHttps, InitThenOpenAgreeOnTheAuthenticationKey) {
    const VornCoreResult init = run(RefProtocolSide::Run::INIT);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    ASSERT_EQ(store->getMemory().size(), 1U);
    const VornCoreResult open = run(RefProtocolSide::Run::OPEN);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    ASSERT_TRUE(open.getAuthKey().has_value());
    EXPECT_EQ(open.getAuthKey(), server.expectedAuthKey());
    // Each run agrees on a key of its own, so an open that handed back the init's key would fail
    // here.
    EXPECT_NE(open.getAuthKey(), init.getAuthKey());
    // The list is checked request by request, and a count of exactly one catches a missing length
    // header as well as a doubled one.
    for (const auto& request : server.requests()) {
        EXPECT_TRUE(request.tls);
        EXPECT_EQ(request.headerCount("Content-Length"), 1U);
    }
}

TEST_F(PeerRunOverHttps, AHostileServerMidwayLeavesTheIdentityAsItWas) {
    ASSERT_TRUE(succeeded(run(RefProtocolSide::Run::INIT)));
    // Taken once, before the first fault, and compared after every one, so a change that slips in
    // under one kind also shows under those that follow.
    const std::string before = records();
    const RefFault::Kind kinds[] = {
        RefFault::Kind::TRUNCATED, RefFault::Kind::OVERSIZED, RefFault::Kind::SLOW,
        RefFault::Kind::CONTENT_TYPE, RefFault::Kind::HTML, RefFault::Kind::REDIRECT,
        RefFault::Kind::DROPPED, RefFault::Kind::WRONG_CERTIFICATE,
    };
    for (const RefFault::Kind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        RefFault fault;
        fault.kind = kind;
        fault.target = RefFault::Target::REQUEST;
        // The open's second request; a slow server from the first, under a
        // short time-out.
        fault.skip = kind == RefFault::Kind::SLOW ? 0 : 1;
        server.addFault(fault);
        // A copy of the working settings, so the authority file stays in place and only the
        // time-out differs. Just the slow case uses it; the others run on the fixture's client.
        TransportSettings impatient = client->settings();
        impatient.postTimeoutMillis = 200;
        const VornCoreResult open =
            run(RefProtocolSide::Run::OPEN, kind == RefFault::Kind::SLOW
                                                ? std::make_shared<HttpClient>(
                                                      std::make_shared<const TransportSettings>(impatient))
                                                : nullptr);
        EXPECT_FALSE(succeeded(open));
        // A non-fatal check, so that the clean-up below still runs and the remaining kinds are
        // tried after a mismatch.
        EXPECT_EQ(records(), before);
        // The held answer is let go and the fault removed before the next kind, which would
        // otherwise meet two faults at once.
        server.releaseSlow();
        server.clearFaults();
    }
    // And the next clean open goes through.
    EXPECT_TRUE(succeeded(run(RefProtocolSide::Run::OPEN)));
}

TEST_F(PeerRunOverHttps, ARevokedIdentityIsRenewedByTheInitThatAnswersTheOpen) {
    ASSERT_TRUE(succeeded(run(RefProtocolSide::Run::INIT)));
    // Revoked in the client's store only; the peer is not told and reaches the renewal through the
    // setting on the next line.
    store->getMemory().at(0)->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_REVOKED);
    peer->peer().setup().initInsteadOfNext = PeerSetup::InitInstead::AFTER_FIRST_REPLY;
    const VornCoreResult renewal = run(RefProtocolSide::Run::OPEN);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    // The renewal adds a record instead of replacing one: the revoked identity stays at index 0
    // and the new one follows at index 1, matching the peer's second identity.
    ASSERT_EQ(store->getMemory().size(), 2U);
    EXPECT_EQ(store->getMemory().at(0)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REVOKED);
    EXPECT_EQ(store->getMemory().at(1)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
    EXPECT_EQ(store->getMemory().at(1)->getUid(), std::optional<Bytes>(peer->peer().identities().at(1).uid));
    ASSERT_TRUE(succeeded(renewal));
    EXPECT_EQ(renewal.getAuthKey(), server.expectedAuthKey());
    // The renewed identity opens.
    const VornCoreResult open = run(RefProtocolSide::Run::OPEN);
    ASSERT_TRUE(succeeded(open)) << peer->peer().lastFailure();
    EXPECT_EQ(open.getAuthKey(), server.expectedAuthKey());
}

TEST_F(PeerRunOverHttps, TheSetUpCommandsArriveWithTheInitAndAreKeptOnceWhateverTheOpensRepeat) {
    // The objects only: a client without local factors makes no replica factor.
    VornCoreExtObjectSet::install();
    const std::string workspace = server.httpsBase() + std::string(RefServer::WORKSPACE_PATH);
    const std::string portal = server.httpsBase() + std::string(RefServer::PORTAL_PATH);
    peer->pushSetupCommands(server.httpsBase());
    // Turns each stored control into one line of provider id, control id, URL and value, with an
    // empty text for a missing field. Comparing whole vectors checks order and number too, so a
    // control stored twice would fail.
    const auto controls = [this] {
        std::vector<std::string> out;
        for (const auto& c : store->getBrowserControl()) {
            out.push_back(VornCoreChars::toUtf8(c->getBcSpid()).value_or("") + " " + c->getBcId().value_or("") +
                          " " + c->getBcUrl().value_or("") + " " + c->getBcValue().value_or(""));
        }
        return out;
    };
    const std::string spid = peer->peer().setup().spid;
    const std::vector<std::string> expected = {
        spid + " ref-workspace " + workspace + " {type=\"WORKSPACE\",url=\"" + workspace + "\"}",
        spid + " ref-proofing " + workspace + " {type=\"PROOFING\"}",
        spid + " ref-portal " + portal + " {displayName=\"Reference portal\",type=\"BROWSER\",url=\"" + portal +
            "\",icon=\"" + std::string(RefPeerProtocolSide::PORTAL_ICON) + "\"}"};
    // The service's mark is a PNG the client can show as it is.
    const Bytes icon = Base64::decode(std::string(RefPeerProtocolSide::PORTAL_ICON));
    // Fatal on purpose, because the next line reads the first eight bytes without checking the
    // length.
    ASSERT_GE(icon.size(), 24U);
    EXPECT_EQ(Bytes(icon.begin(), icon.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    ASSERT_TRUE(succeeded(run(RefProtocolSide::Run::INIT))) << peer->peer().lastFailure();
    EXPECT_EQ(controls(), expected);
    ASSERT_TRUE(succeeded(run(RefProtocolSide::Run::OPEN))) << peer->peer().lastFailure();
    EXPECT_EQ(controls(), expected);
}

}  // namespace
}  // namespace vorn
