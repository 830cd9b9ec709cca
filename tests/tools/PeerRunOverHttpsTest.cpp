#include <gtest/gtest.h>

#include <fstream>

#include "PeerRunDriver.h"
#include "RecordingIOEnv.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "foundation/Serializer.h"
#include "transport/VornSenderCN1.h"

namespace vorn {
namespace {

using test::PeerRunDriver;
using test::RecordingIOEnv;
using test::RunOutcome;

// The client's runs through the SOAP sender, over HTTPS to the reference
// server with the test peer behind it.
class PeerRunOverHttps : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        caFile = ::testing::TempDir() + "vorn-peer-ca-" + std::to_string(server.httpsPort()) + ".pem";
        std::ofstream(caFile, std::ios::trunc) << server.certificates().authorityPem();
        auto settings = std::make_shared<TransportSettings>();
        settings->caFile = caFile;
        
        client = std::make_shared<HttpClient>(settings);
    }
    void TearDown() override {
        server.stop();
        std::remove(caFile.c_str());
    }

    RunOutcome run(RefProtocolSide::Run kind, std::shared_ptr<HttpClient> over = nullptr) {
        const RefServer::Launch launch = server.newLaunch(kind, true);
        auto sender = std::make_shared<VornSenderCN1>(server.r3Url(true), over ? over : client);
        PeerRunDriver driver(store, io, sender);
        driver.url = server.r3Url(true);
        driver.authId = launch.authId;
        driver.bindingKey = launch.bindingKey;
        return driver.run();
    }

    std::string records() const {
        std::string text;
        for (const auto& record : store->getMemory()) {
            text += Serializer::serialize(*record);
        }
        return text;
    }

    std::shared_ptr<RefPeerProtocolSide> peer = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, peer};
    std::string caFile;
    std::shared_ptr<HttpClient> client;
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
};

TEST_F(PeerRunOverHttps, InitThenOpenAgreeOnTheAuthenticationKey) {
    const RunOutcome init = run(RefProtocolSide::Run::INIT);
    ASSERT_FALSE(init.error) << *init.error << " / " << peer->peer().lastFailure();
    EXPECT_EQ(init.status, VornReturnCode::VORN_RC_OK);
    ASSERT_EQ(store->getMemory().size(), 1U);
    const RunOutcome open = run(RefProtocolSide::Run::OPEN);
    ASSERT_FALSE(open.error) << *open.error << " / " << peer->peer().lastFailure();
    EXPECT_EQ(open.status, VornReturnCode::VORN_RC_OK);
    ASSERT_TRUE(open.authKey.has_value());
    EXPECT_EQ(open.authKey, server.expectedAuthKey());
    for (const auto& request : server.requests()) {
        EXPECT_TRUE(request.tls);
        EXPECT_EQ(request.headerCount("Content-Length"), 1U);
    }
}

TEST_F(PeerRunOverHttps, AHostileServerMidwayLeavesTheIdentityAsItWas) {
    ASSERT_EQ(run(RefProtocolSide::Run::INIT).status, VornReturnCode::VORN_RC_OK);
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
        TransportSettings impatient = client->settings();
        impatient.postTimeoutMillis = 200;
        const RunOutcome open =
            run(RefProtocolSide::Run::OPEN, kind == RefFault::Kind::SLOW
                                                ? std::make_shared<HttpClient>(
                                                      std::make_shared<const TransportSettings>(impatient))
                                                : nullptr);
        EXPECT_NE(open.status, VornReturnCode::VORN_RC_OK);
        EXPECT_EQ(records(), before);
        server.releaseSlow();
        server.clearFaults();
    }
    // And the next clean open goes through.
    EXPECT_EQ(run(RefProtocolSide::Run::OPEN).status, VornReturnCode::VORN_RC_OK);
}

}  // namespace
}  // namespace vorn
