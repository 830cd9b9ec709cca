#include <gtest/gtest.h>

#include <thread>

#include "TransportTestSupport.h"
#include "platform/run/ExchangeShield.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/soap/SOAPUtils.h"
#include "transport/HttpClient.h"
#include "transport/SOAPMessage.h"

namespace vorn {
namespace {

using test::RefServerTest;

// A request envelope whose text holds characters outside ASCII.
std::string requestEnvelope() {
    KELMARrequest request;
    request.setVersion(std::string("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"));  // "Grüße €"
    return SOAPMessage::of(request).envelopeText();
}

HttpRequest post(const std::string& url, std::int64_t timeout = 5000) {
    HttpRequest request;
    request.method = HttpRequest::Method::POST;
    request.url = url;
    request.body = requestEnvelope();
    request.headers = {{"Content-Type", "application/soap+xml; charset=UTF-8"},
                       {"content-length", "999"}};  // a stated length never reaches the wire
    request.timeoutMillis = timeout;
    return request;
}

class HttpClientTest : public RefServerTest {};

TEST_F(HttpClientTest, PostCarriesOneContentLengthOfTheUtf8BytesOverHttpAndHttps) {
    HttpClient client(std::make_shared<const TransportSettings>(trusting()));
    for (const bool https : {false, true}) {
        SCOPED_TRACE(https ? "https" : "http");
        server().reset();
        const HttpReply reply = client.exchange(post(server().r3Url(https)));
        ASSERT_TRUE(reply.ok()) << reply.reason;
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, test::cannedReply());
        EXPECT_EQ(reply.header("content-type"), "application/soap+xml; charset=UTF-8");
        if (https) {
            EXPECT_EQ(reply.leafCertificate, server().certificates().serverDer());
        } else {
            EXPECT_FALSE(reply.leafCertificate.has_value());
        }

        const auto seen = server().requests();
        ASSERT_EQ(seen.size(), 1U);
        const RefRequestRecord& request = seen[0];
        EXPECT_EQ(request.tls, https);
        EXPECT_EQ(request.operation, "KELMARrequest");
        EXPECT_EQ(request.body, requestEnvelope());
        EXPECT_EQ(request.headerCount("Content-Length"), 1U);
        const std::string body = requestEnvelope();
        for (const auto& [name, value] : request.headers) {
            if (name == "Content-Length") {
                EXPECT_EQ(value, std::to_string(body.size()));
            }
        }
        EXPECT_EQ(request.headerCount("Expect"), 0U);
        EXPECT_EQ(request.headerCount("Transfer-Encoding"), 0U);
        EXPECT_EQ(request.headerCount("Content-Type"), 1U);
    }
}

TEST_F(HttpClientTest, EveryConnectionIsVerified) {
    struct Row {
        const char* name;
        bool trustAuthority;
        bool wrongCertificate;
        HttpFailure expected;
    };
    const Row rows[] = {
        {"authority not trusted", false, false, HttpFailure::TLS},
        {"trusted authority", true, false, HttpFailure::NONE},
        {"certificate names another host", true, true, HttpFailure::TLS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server().reset();
        if (row.wrongCertificate) {
            RefFault fault;
            fault.kind = RefFault::Kind::WRONG_CERTIFICATE;
            server().addFault(fault);
        }
        HttpClient client(std::make_shared<const TransportSettings>(row.trustAuthority ? trusting()
                                                                                       : TransportSettings{}));
        const HttpReply reply = client.exchange(post(server().r3Url(true)));
        EXPECT_EQ(reply.failure, row.expected) << reply.reason;
        EXPECT_EQ(server().requests().size(), row.expected == HttpFailure::NONE ? 1U : 0U);
    }
}

TEST_F(HttpClientTest, AnUnreadableCaFileFailsEveryTlsExchange) {
    TransportSettings settings;
    settings.caFile = ::testing::TempDir() + "no-such-ca.pem";
    HttpClient client(std::make_shared<const TransportSettings>(settings));
    const HttpReply tls = client.exchange(post(server().r3Url(true)));
    EXPECT_EQ(tls.failure, HttpFailure::TLS);
    EXPECT_NE(tls.reason.find("CA file"), std::string::npos);
    EXPECT_TRUE(client.exchange(post(server().r3Url(false))).ok());
}

TEST_F(HttpClientTest, HostileRepliesFailWithTheirReason) {
    struct Row {
        const char* name;
        RefFault::Kind kind;
        HttpFailure expected;
        std::int32_t status;  // of a reply that did arrive
    };
    const Row rows[] = {
        {"truncated", RefFault::Kind::TRUNCATED, HttpFailure::BROKEN, 0},
        {"dropped", RefFault::Kind::DROPPED, HttpFailure::BROKEN, 0},
        {"oversized", RefFault::Kind::OVERSIZED, HttpFailure::TOO_LARGE, 0},
        {"slow", RefFault::Kind::SLOW, HttpFailure::TIMEOUT, 0},
        // These arrive whole; refusing them is the SOAP layer's decision.
        {"redirect", RefFault::Kind::REDIRECT, HttpFailure::NONE, 302},
        {"error status", RefFault::Kind::ERROR_STATUS, HttpFailure::NONE, 500},
    };
    // The reader's cap is the HTTP layer's too.
    struct CapGuard {
        std::size_t before = SOAPUtils::maxReplyBytes();
        CapGuard() { SOAPUtils::setMaxReplyBytes(4096); }
        ~CapGuard() { SOAPUtils::setMaxReplyBytes(before); }
    } cap;
    HttpClient client(std::make_shared<const TransportSettings>(trusting()));
    for (const bool https : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (https ? " over https" : " over http"));
            server().reset();
            RefFault fault;
            fault.kind = row.kind;
            fault.bytes = 8192;
            server().addFault(fault);
            const HttpReply reply =
                client.exchange(post(server().r3Url(https), row.kind == RefFault::Kind::SLOW ? 150 : 5000));
            EXPECT_EQ(reply.failure, row.expected) << reply.reason;
            EXPECT_EQ(reply.status, row.status);
            if (!reply.ok()) {
                EXPECT_FALSE(reply.reason.empty());
            }
            server().releaseSlow();
        }
    }
}

TEST_F(HttpClientTest, UrlsOutsideHttpAndHttpsAreNotTried) {
    HttpClient client;
    for (const std::string url : {"ftp://127.0.0.1/VUX/services/R3", "file:///etc/passwd",
                                  "http://user:secret@127.0.0.1/VUX", "http:///VUX", "127.0.0.1/VUX", ""}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(client.exchange(post(url)).failure, HttpFailure::BAD_URL);
    }
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(HttpClientTest, AClosedPortIsAConnectFailure) {
    // A port that was just free and is not listened on.
    RefServer closed(RefServerOptions{.http = true, .https = false});
    closed.start();
    const std::string url = closed.r3Url(false);
    closed.stop();
    HttpClient client;
    EXPECT_EQ(client.exchange(post(url)).failure, HttpFailure::CONNECT);
}

TEST_F(HttpClientTest, AReusedConnectionStillYieldsTheLeafCertificate) {
    HttpClient client(std::make_shared<const TransportSettings>(trusting()));
    const HttpReply first = client.exchange(post(server().r3Url(true)));
    const HttpReply second = client.exchange(post(server().r3Url(true)));
    ASSERT_TRUE(first.ok() && second.ok());
    const auto seen = server().requests();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].remotePort, seen[1].remotePort) << "the second exchange opened a new connection";
    EXPECT_EQ(second.leafCertificate, server().certificates().serverDer());
}

TEST_F(HttpClientTest, HeadAsksForNoBodyAndTheHandleServesAGetAfterwards) {
    HttpClient client(std::make_shared<const TransportSettings>(trusting()));
    HttpRequest head;
    head.method = HttpRequest::Method::HEAD;
    head.url = server().r3Url(true) + "/ping";
    head.timeoutMillis = 5000;
    const HttpReply probed = client.exchange(head);
    ASSERT_TRUE(probed.ok()) << probed.reason;
    EXPECT_EQ(probed.status, 200);
    EXPECT_EQ(probed.body, "");
    EXPECT_EQ(probed.leafCertificate, server().certificates().serverDer());
    HttpRequest get = head;
    get.method = HttpRequest::Method::GET;
    const HttpReply fetched = client.exchange(get);
    ASSERT_TRUE(fetched.ok()) << fetched.reason;
    EXPECT_EQ(fetched.body.rfind("KELMAR", 0), 0U) << fetched.body;
    const HttpReply posted = client.exchange(post(server().r3Url(true)));
    ASSERT_TRUE(posted.ok()) << posted.reason;
    EXPECT_EQ(posted.body, test::cannedReply());
}

TEST_F(HttpClientTest, AWrongCertificateArmedMidwayMeetsTheNextConnection) {
    HttpClient client(std::make_shared<const TransportSettings>(trusting()));
    ASSERT_TRUE(client.exchange(post(server().r3Url(true))).ok());
    RefFault fault;
    fault.kind = RefFault::Kind::WRONG_CERTIFICATE;
    fault.skip = 1;
    server().addFault(fault);
    // The open connection carries one more exchange, then the server closes it;
    // the next handshake shows the other host's certificate.
    const HttpReply second = client.exchange(post(server().r3Url(true)));
    EXPECT_TRUE(second.ok()) << second.reason;
    const HttpReply third = client.exchange(post(server().r3Url(true)));
    EXPECT_EQ(third.failure, HttpFailure::TLS) << third.reason;
    EXPECT_EQ(server().requests().size(), 2U);
}

TEST_F(HttpClientTest, ExchangesOnOneClientRunSideBySide) {
    HttpClient client(std::make_shared<const TransportSettings>(trusting()));
    RefFault fault;
    fault.kind = RefFault::Kind::SLOW;
    server().addFault(fault);
    HttpReply held;
    std::thread waiting([&] { held = client.exchange(post(server().r3Url(true), 30000)); });
    ASSERT_TRUE(server().waitForRequests(1, std::chrono::seconds(20)));
    // While the first exchange waits for its reply, a second one completes.
    const HttpReply meanwhile = client.exchange(post(server().r3Url(true)));
    server().releaseSlow();
    waiting.join();
    EXPECT_TRUE(meanwhile.ok()) << meanwhile.reason;
    EXPECT_TRUE(held.ok()) << held.reason;
    EXPECT_EQ(server().requests().size(), 2U);
}

TEST_F(HttpClientTest, AnAbortEndsTheExchangesUnderWayAndNoLaterOne) {
    HttpClient client(std::make_shared<const TransportSettings>(trusting()));
    RefFault fault;
    fault.kind = RefFault::Kind::SLOW;
    server().addFault(fault);
    // The time-out is far: only the abort can end the held exchange.
    HttpReply held;
    std::thread waiting([&] { held = client.exchange(post(server().r3Url(true), 600000)); });
    ASSERT_TRUE(server().waitForRequests(1, std::chrono::seconds(20)));
    HttpClient::abortExchangesUnderWay();
    waiting.join();
    EXPECT_FALSE(held.ok());
    EXPECT_NE(held.failure, HttpFailure::TIMEOUT) << held.reason;
    EXPECT_EQ(held.status, 0);
    server().releaseSlow();
    const HttpReply later = client.exchange(post(server().r3Url(true)));
    EXPECT_TRUE(later.ok()) << later.reason;
}

// An exchange begun under an ExchangeShield (the request a saved step waits
// for) runs to its answer through an abort, while one beside it without a
// shield ends.
TEST_F(HttpClientTest, AnAbortLeavesAShieldedExchangeToItsAnswer) {
    HttpClient client(std::make_shared<const TransportSettings>(trusting()));
    RefFault fault;
    fault.kind = RefFault::Kind::SLOW;
    fault.count = 2;
    server().addFault(fault);
    HttpReply shielded;
    HttpReply plain;
    std::thread first([&] {
        const ExchangeShield shield;
        shielded = client.exchange(post(server().r3Url(true), 600000));
    });
    ASSERT_TRUE(server().waitForRequests(1, std::chrono::seconds(20)));
    std::thread second([&] { plain = client.exchange(post(server().r3Url(true), 600000)); });
    ASSERT_TRUE(server().waitForRequests(2, std::chrono::seconds(20)));
    HttpClient::abortExchangesUnderWay();
    second.join();
    server().releaseSlow();
    first.join();
    EXPECT_FALSE(plain.ok());
    EXPECT_TRUE(shielded.ok()) << shielded.reason;
}

}  // namespace
}  // namespace vorn
