/*
 * Tests how SOAPRequest states its message, sends it and judges the reply. One part feeds
 * hand-made HttpReply objects straight to the reader through ReplyReader; the other works with an
 * HttpClient and the fixture's server, where injected faults or queued replies shape the answer.
 * In both, isEmpty() shows whether a reply was accepted, as a refused one leaves the request
 * empty. Read directly, a refusal arrives as an exception, while postRequest() turns it into an
 * entry in getErrors() and a log line.
 */
#include <gtest/gtest.h>

#include "TransportTestSupport.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/soap/SOAPUtils.h"
#include "transport/HttpClient.h"
#include "transport/SOAPRequest.h"

namespace vorn {
namespace {

using test::LogCapture;
using test::RefServerTest;

// The literal is split before the last letter because e is a hex digit and would otherwise join
// the \x9F escape. The default text has 5 characters but 7 bytes in UTF-8, which lets a test tell
// a byte count from a character count.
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

// An envelope with elements nested `levels` deep inside.
std::string nestedEnvelope(int levels) {
    std::string xml = "<soapenv:Envelope>";
    for (int i = 0; i < levels; ++i) xml += "<e>";
    for (int i = 0; i < levels; ++i) xml += "</e>";
    return xml + "</soapenv:Envelope>";
}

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
    // size() counts bytes, so the two non-ASCII letters count twice each; a character count would
    // fall short by 2.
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
        const char* error;  // none: the reply is read
    };
    const std::string envelope = test::cannedReply();
    // A refused content type is reported ahead of a wrong body: the HTML page fails by its type,
    // while the same page sent as text/xml gets as far as the root check. The prefix of the root
    // is free, and a missing content type is accepted.
    const Row rows[] = {
        {"SOAP", "application/soap+xml; charset=UTF-8", envelope, nullptr},
        {"SOAP in capitals", "APPLICATION/SOAP+XML", envelope, nullptr},
        {"text XML", "text/xml", envelope, nullptr},
        {"application XML with a charset", "application/xml;charset=utf-8", envelope, nullptr},
        {"no content type", std::nullopt, envelope, nullptr},
        {"another prefix", "text/xml", "<env:Envelope xmlns:env=\"urn:x\"><env:Body/></env:Envelope>", nullptr},
        {"plain text", "text/plain", envelope, "reply content type refused: text/plain"},
        {"HTML page", "text/html; charset=utf-8", "<html><body><p>down</p></body></html>",
         "reply content type refused: text/html; charset=utf-8"},
        {"HTML as XML", "text/xml", "<html><body><p>down</p></body></html>", "reply refused: root is no envelope"},
        {"cut short", "application/soap+xml", "<soapenv:Envelope", "reply refused: truncated"},
        {"not XML", "application/soap+xml", "<soapenv:Envelope></soapenv:Body>", "reply refused: not XML"},
        {"empty", "application/soap+xml", "", "reply refused: not XML"},
        {"too deep", "text/xml", nestedEnvelope(100), "reply refused: too deep"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReplyReader request;
        if (row.error == nullptr) {
            request.read(replyOf(row.contentType, row.body));
            ASSERT_FALSE(request.isEmpty());
        } else {
            try {
                request.read(replyOf(row.contentType, row.body));
                ADD_FAILURE() << "read";
            } catch (const Exception& error) {
                EXPECT_EQ(error.getMessage(), row.error);
            }
            EXPECT_TRUE(request.isEmpty());
        }
    }
}

// As plain text the element holds a, backslash, n, b, two backslashes, n, c. A backslash directly
// followed by n becomes a line feed, and doubling gives no protection: of the two backslashes the
// first stays and the second is used up with the n.
TEST(SOAPRequest, BackslashNInTheReplyBecomesALineFeed) {
    ReplyReader request;
    request.read(replyOf("text/xml", test::cannedReply("<statusSp>a\\nb\\\\nc</statusSp>")));
    ASSERT_FALSE(request.isEmpty());
    EXPECT_EQ(request.getBodyXML()->getElementTextValue("statusSp"), "a\nb\\\nc");
}

class SOAPRequestServerTest : public RefServerTest {};

// One 500 from the server must give one error, one log line for it and one logged attempt.
// isKilled() is true here, in contrast to ARequestWithoutUrlSendsNothing, where nothing was sent.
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
        // A substring is enough, as the full error text may say more than the reason listed in the
        // row.
        EXPECT_NE(request.getErrors()[0].value_or("").find(row.reason), std::string::npos)
            << request.getErrors()[0].value_or("");
        EXPECT_TRUE(log.mentions(row.reason));
    }
}

// A reply the reader refuses is logged by its reason, with nothing of the
// reply itself.
TEST_F(SOAPRequestServerTest, AReplyTheReaderRefusesIsLoggedByItsReasonOnly) {
    // Remembers the process-wide limit before the next statement lowers it; the destructor
    // restores it even when a fatal assertion ends the test early.
    struct Caps {
        std::size_t elements = SOAPUtils::maxReplyElements();
        ~Caps() { SOAPUtils::setMaxReplyElements(elements); }
    } caps;
    // The server's ordinary reply has more than 3 elements, so no fault needs to be injected to
    // get a refusal.
    SOAPUtils::setMaxReplyElements(3);
    LogCapture log;
    HttpClient client;
    SOAPRequest request(message());
    request.setUrl(server().r3Url(false));
    request.postRequest(client);
    EXPECT_TRUE(request.isEmpty());
    EXPECT_EQ(request.getErrors(), (std::vector<std::optional<std::string>>{"reply refused: too many elements"}));
    EXPECT_EQ(log.count("[SOPAService]: reply refused: too many elements\n"), 1U);
    EXPECT_FALSE(log.mentions("Envelope"));
    EXPECT_FALSE(log.mentions("KELMARresponse"));
}

TEST_F(SOAPRequestServerTest, MessagesAreDumpedOnlyWhenTheSettingAsksForIt) {
    for (const bool dump : {false, true}) {
        SCOPED_TRACE(dump ? "dump on" : "dump off");
        TransportSettings settings;
        settings.soapDump = dump;
        test::SettingsScope scope(settings);
        LogCapture log;
        HttpClient client(scope.get());
        // The version text acts as a marker: finding it in the log shows that message content was
        // written there.
        SOAPRequest request(message("secret-looking"));
        request.setUrl(server().r3Url(false));
        request.postRequest(client);
        // Confirms that the exchange took place, so a log without a dump is not just the result of
        // nothing being sent.
        ASSERT_FALSE(request.isEmpty());
#ifdef NDEBUG
        EXPECT_FALSE(log.mentions("[SOAPService]")) << "never in a release build";
#else
        // Comparing with dump checks both directions, present when on and absent when off; the
        // arrows tell the sent text from the received one.
        EXPECT_EQ(log.mentions("[SOAPService]: ***\n\n>>> <soapenv:Envelope"), dump);
        EXPECT_EQ(log.mentions("[SOAPService]: ***\n\n <<< <soapenv:Envelope"), dump);
        EXPECT_EQ(log.mentions("secret-looking"), dump);
#endif
    }
}

// A missing URL is not treated as a failed connection: the request is not killed, and the server's
// own list confirms that no call arrived.
TEST_F(SOAPRequestServerTest, ARequestWithoutUrlSendsNothing) {
    HttpClient client;
    SOAPRequest request(message());
    request.postRequest(client);
    EXPECT_TRUE(request.isEmpty());
    EXPECT_FALSE(request.isKilled());
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(SOAPRequestServerTest, AGoodReplyIsParsed) {
    // Queued before posting, since the server answers with it during postRequest().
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
