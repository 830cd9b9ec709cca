#include <gtest/gtest.h>

#include "TransportTestSupport.h"
#include "protocol/messages/KELMARrequest.h"
#include "transport/HttpClient.h"
#include "transport/SOAPRequest.h"

namespace vorn {
namespace {

using test::LogCapture;
using test::RefServerTest;

SOAPMessage message(std::string version = "Gr\xC3\xBC\xC3\x9F" "e") {
    KELMARrequest request;
    request.setVersion(std::move(version));
    return SOAPMessage::of(request);
}

// Reads a reply made up in the test, without a server.
class ReplyReader : public SOAPRequest {
public:
    ReplyReader() : SOAPRequest(message()) {}
    void read(const HttpReply& reply) { readResponse(reply); }
};

HttpReply replyOf(std::optional<std::string> contentType, std::string body) {
    HttpReply reply;
    reply.status = 200;
    if (contentType) {
        reply.headers.emplace_back("Content-Type", *contentType);
    }
    reply.body = std::move(body);
    return reply;
}

TEST(SOAPRequest, StatesTheContentTypeAndTheUtf8ByteLength) {
    const SOAPRequest request(message());
    const std::string text = request.getRequestMessage();
    EXPECT_EQ(text, message().envelopeText());
    ASSERT_NE(text.find("Gr\xC3\xBC\xC3\x9F" "e"), std::string::npos);
    const auto& headers = request.getMessage().getSmHeader()->getMimeExtraHeader();
    EXPECT_EQ(headers.at("content-length"), std::to_string(text.size()));
    EXPECT_EQ(request.getMessage().getSmHeader()->getContentType(), "application/soap+xml; charset=UTF-8");
    EXPECT_TRUE(request.isPost());
    EXPECT_TRUE(request.isEmpty());
}

TEST(SOAPRequest, OnlySoapAndXmlRepliesWithAnEnvelopeRootAreRead) {
    struct Row {
        const char* name;
        std::optional<std::string> contentType;
        std::string body;
        bool read;
    };
    const std::string envelope = test::cannedReply();
    const Row rows[] = {
        {"SOAP", "application/soap+xml; charset=UTF-8", envelope, true},
        {"SOAP in capitals", "APPLICATION/SOAP+XML", envelope, true},
        {"text XML", "text/xml", envelope, true},
        {"application XML with a charset", "application/xml;charset=utf-8", envelope, true},
        {"no content type", std::nullopt, envelope, true},
        {"another prefix", "text/xml", "<env:Envelope xmlns:env=\"urn:x\"><env:Body/></env:Envelope>", true},
        {"plain text", "text/plain", envelope, false},
        {"HTML page", "text/html; charset=utf-8", "<html><body><p>down</p></body></html>", false},
        {"HTML as XML", "text/xml", "<html><body><p>down</p></body></html>", false},
        {"not XML", "application/soap+xml", "<soapenv:Envelope", false},
        {"empty", "application/soap+xml", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReplyReader request;
        if (row.read) {
            request.read(replyOf(row.contentType, row.body));
            ASSERT_FALSE(request.isEmpty());
        } else {
            EXPECT_THROW(request.read(replyOf(row.contentType, row.body)), Exception);
            EXPECT_TRUE(request.isEmpty());
        }
    }
}

TEST(SOAPRequest, BackslashNInTheReplyBecomesALineFeed) {
    ReplyReader request;
    request.read(replyOf("text/xml", test::cannedReply("<statusSp>a\\nb\\\\nc</statusSp>")));
    ASSERT_FALSE(request.isEmpty());
    EXPECT_EQ(request.getBodyXML()->getElementTextValue("statusSp"), "a\nb\\\nc");
}

class SOAPRequestServerTest : public RefServerTest {};

TEST_F(SOAPRequestServerTest, AnErrorStatusIsLoggedOnceAndLeavesNoReply) {
    LogCapture log;
    RefFault fault;
    fault.kind = RefFault::Kind::ERROR_STATUS;
    fault.status = 500;
    server().addFault(fault);
    HttpClient client;
    SOAPRequest request(message());
    request.setUrl(server().r3Url(false));
    request.postRequest(client);
    EXPECT_TRUE(request.isEmpty());
    EXPECT_TRUE(request.isKilled());
    EXPECT_EQ(request.getErrors(), (std::vector<std::optional<std::string>>{"Server status code: 500"}));
    EXPECT_EQ(log.count("[SOPAService]: Server status code: 500\n"), 1U);
    EXPECT_EQ(log.count("[ActionConnectionRequest]: Retry number: 1/0\n"), 1U);
}

TEST_F(SOAPRequestServerTest, HostileRepliesLeaveNoReplyWithTheReasonLogged) {
    struct Row {
        RefFault::Kind kind;
        const char* reason;
    };
    const Row rows[] = {
        {RefFault::Kind::HTML, "reply content type refused: text/html"},
        {RefFault::Kind::CONTENT_TYPE, "reply content type refused: text/plain"},
        {RefFault::Kind::REDIRECT, "Server status code: 302"},
        {RefFault::Kind::TRUNCATED, "transfer closed"},
    };
    HttpClient client;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        LogCapture log;
        server().reset();
        RefFault fault;
        fault.kind = row.kind;
        server().addFault(fault);
        SOAPRequest request(message());
        request.setUrl(server().r3Url(false));
        request.postRequest(client);
        EXPECT_TRUE(request.isEmpty());
        ASSERT_EQ(request.getErrors().size(), 1U);
        EXPECT_NE(request.getErrors()[0].value_or("").find(row.reason), std::string::npos)
            << request.getErrors()[0].value_or("");
        EXPECT_TRUE(log.mentions(row.reason));
    }
}

TEST_F(SOAPRequestServerTest, MessagesAreDumpedOnlyWhenTheSettingAsksForIt) {
    for (const bool dump : {false, true}) {
        SCOPED_TRACE(dump ? "dump on" : "dump off");
        TransportSettings settings;
        settings.soapDump = dump;
        test::SettingsScope scope(settings);
        LogCapture log;
        HttpClient client(scope.get());
        SOAPRequest request(message("secret-looking"));
        request.setUrl(server().r3Url(false));
        request.postRequest(client);
        ASSERT_FALSE(request.isEmpty());
#ifdef NDEBUG
        EXPECT_FALSE(log.mentions("[SOAPService]")) << "never in a release build";
#else
        EXPECT_EQ(log.mentions("[SOAPService]: ***\n\n>>> <soapenv:Envelope"), dump);
        EXPECT_EQ(log.mentions("[SOAPService]: ***\n\n <<< <soapenv:Envelope"), dump);
        EXPECT_EQ(log.mentions("secret-looking"), dump);
#endif
    }
}

TEST_F(SOAPRequestServerTest, ARequestWithoutUrlSendsNothing) {
    HttpClient client;
    SOAPRequest request(message());
    request.postRequest(client);
    EXPECT_TRUE(request.isEmpty());
    EXPECT_FALSE(request.isKilled());
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(SOAPRequestServerTest, AGoodReplyIsParsed) {
    canned().push(test::cannedReply("<statusSp>OK</statusSp>"));
    HttpClient client;
    SOAPRequest request(message());
    request.setUrl(server().r3Url(false));
    request.postRequest(client);
    ASSERT_FALSE(request.isEmpty());
    EXPECT_EQ(request.getBodyXML()->getElementTextValue("statusSp"), "OK");
    EXPECT_TRUE(request.getErrors().empty());
}

}  // namespace
}  // namespace vorn
