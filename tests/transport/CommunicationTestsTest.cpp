#include <gtest/gtest.h>

#include "TransportTestSupport.h"
#include "platform/devices/ConnectionManager.h"
#include "platform/devices/HeadlessConnectionManager.h"
#include "transport/CommunicationTests.h"

namespace vorn {
namespace {

using test::RefServerTest;

class CommunicationTestsTest : public RefServerTest {};

TEST_F(CommunicationTestsTest, PingAnswers) {
    struct Row {
        const char* name;
        std::int32_t status;
        std::string body;
        bool answers;
    };
    const Row rows[] = {
        {"the name alone", 200, "KELMAR", true},
        {"the name and more", 200, "KELMAR reference server 1.0", true},
        {"lower case", 200, "kelmar", false},
        {"a leading blank", 200, " KELMAR", false},
        {"another body", 200, "OK", false},
        {"no content", 204, "", false},
        {"not found", 404, "KELMAR", false},
        {"server error", 500, "KELMAR", false},
    };
    HttpClient client;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server().setPingReply(row.status, row.body);
        EXPECT_EQ(CommunicationTests::testCommuncation(server().r3Url(false), client), row.answers);
    }
}

TEST_F(CommunicationTestsTest, PingTargetIsTheUrlWithPingAppended) {
    HttpClient client;
    EXPECT_TRUE(CommunicationTests::testCommuncation(server().r3Url(false), client));
    // A trailing slash gives a doubled one, which names no ping.
    EXPECT_FALSE(CommunicationTests::testCommuncation(server().r3Url(false) + "/", client));
    const auto seen = server().requests();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].path, "/VUX/services/R3/ping");
    EXPECT_EQ(seen[1].path, "/VUX/services/R3//ping");
    EXPECT_EQ(seen[0].method, "GET");
}

TEST_F(CommunicationTestsTest, PingFailuresAreFalseNeverThrown) {
    TransportSettings settings;
    settings.pingTimeoutMillis = 150;
    HttpClient client(std::make_shared<const TransportSettings>(settings));
    EXPECT_FALSE(CommunicationTests::testCommuncation(std::nullopt, client));
    EXPECT_FALSE(CommunicationTests::testCommuncation(std::string("kelmar://callback"), client));
    RefServer closed(RefServerOptions{.https = false});
    closed.start();
    const std::string url = closed.r3Url(false);
    closed.stop();
    EXPECT_FALSE(CommunicationTests::testCommuncation(url, client));
    RefFault slow;
    slow.kind = RefFault::Kind::SLOW;
    slow.target = RefFault::Target::PING;
    server().addFault(slow);
    EXPECT_FALSE(CommunicationTests::testCommuncation(server().r3Url(false), client));
    server().releaseSlow();
    // Over https a ping needs a trusted certificate like any exchange.
    EXPECT_FALSE(CommunicationTests::testCommuncation(server().r3Url(true), client));
}

TEST_F(CommunicationTestsTest, CertificateProbeReturnsTheRequestWhateverItsOutcome) {
    HttpClient client(std::make_shared<const TransportSettings>(trusting()));
    const auto overTls = CommunicationTests::checkSslCertificate(server().r3Url(true), client);
    // A GET of the endpoint is refused, and the certificate is still there.
    EXPECT_EQ(overTls->getResponseCode(), 404);
    EXPECT_EQ(overTls->getServerCertificate(), server().certificates().serverDer());
    EXPECT_EQ(overTls->getTimeout(), TransportSettings{}.probeTimeoutMillis);

    const auto plain = CommunicationTests::checkSslCertificate(server().r3Url(false), client);
    EXPECT_FALSE(plain->getServerCertificate().has_value());

    RefServer closed(RefServerOptions{.https = false});
    closed.start();
    const std::string url = closed.r3Url(false);
    closed.stop();
    const auto failed = CommunicationTests::checkSslCertificate(url, client);
    EXPECT_EQ(failed->getResponseCode(), 0);
    EXPECT_EQ(failed->getErrors().size(), 1U);
}

TEST(CommunicationTests, ReachabilityIsTheConnectionManagers) {
    ConnectionManager::ref.set(nullptr);
    EXPECT_FALSE(CommunicationTests::testBaseConnectivity()) << "no device side: no route";
    ConnectionManager::ref.set(std::make_shared<HeadlessConnectionManager>());
    EXPECT_TRUE(CommunicationTests::testBaseConnectivity());
    ConnectionManager::ref.set(std::make_shared<HeadlessConnectionManager>(false));
    EXPECT_FALSE(CommunicationTests::testBaseConnectivity());
    ConnectionManager::ref.set(nullptr);
    EXPECT_TRUE(CommunicationTests::testConnectionUrl(""));
}

}  // namespace
}  // namespace vorn
