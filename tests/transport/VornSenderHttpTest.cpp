#include <gtest/gtest.h>

#include <fstream>

#include "TransportTestSupport.h"
#include <atomic>
#include <thread>

#include "platform/run/Clock.h"
#include "platform/devices/ConnectionManager.h"
#include "platform/run/FakeClock.h"
#include "protocol/messages/parts/KELMARbinding.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "transport/CommunicationUpdateSeed.h"
#include "transport/ExchangeObserver.h"
#include "transport/VornSenderHttp.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn {
namespace {

using test::LogCapture;
using test::RefServerTest;

KELMARrequest request() {
    KELMARrequest message;
    message.setVersion(std::string("1.0"));
    message.setAuthId(Bytes{1, 2, 3});
    return message;
}

class RecordingObserver : public ExchangeObserver {
public:
    void onExchange(const ExchangeReport& report) override { reports.push_back(report); }
    std::vector<ExchangeReport> reports;
};

class VornSenderHttpTest : public RefServerTest {
protected:
    std::shared_ptr<HttpClient> trustingClient() {
        return std::make_shared<HttpClient>(std::make_shared<const TransportSettings>(trusting()));
    }
};

TEST_F(VornSenderHttpTest, AnExchangeReadsTheReplyAndKeepsTheServerCertificate) {
    canned().push(test::cannedReply("<version>1.3</version><authId>AQID</authId>"));
    VornSenderHttp sender(server().r3Url(true), trustingClient());
    EXPECT_FALSE(sender.getR3Certificate().has_value());
    const auto response = sender.transportXML(request());
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->getVersion(), "1.3");
    EXPECT_EQ(response->getAuthId(), (Bytes{1, 2, 3}));
    EXPECT_EQ(sender.getR3Certificate(), server().certificates().serverDer());
    const auto seen = server().requests();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].operation, "KELMARrequest");
}

// The activity indicator as the sender drives it.
class RecordingSpinner : public ConnectionManager {
public:
    bool reachabilityForInternetConnection() override { return true; }
    bool checkSslCertificateWithPage(const std::string&) override { return false; }
    std::optional<std::string> getSslCertificate() override { return std::nullopt; }
    void startSpinner() override { shown.store(true); }
    void stopSpinner() override { shown.store(false); }
    std::atomic<bool> shown{false};
};

TEST_F(VornSenderHttpTest, TheIndicatorIsUpWhileTheServerIsAskedAndDownAfterwards) {
    const auto spinner = std::make_shared<RecordingSpinner>();
    ConnectionManager::ref.set(spinner);
    struct Uninstall {
        ~Uninstall() { ConnectionManager::ref.set(nullptr); }
    } uninstall;
    VornSenderHttp sender(server().r3Url(true), trustingClient());
    RefFault fault;
    fault.kind = RefFault::Kind::SLOW;
    server().addFault(fault);
    canned().push(test::cannedReply("<version>1.3</version><authId>AQID</authId>"));
    std::shared_ptr<KELMARresponse> answer;
    std::thread asking([&] { answer = sender.transportXML(request()); });
    ASSERT_TRUE(server().waitForRequests(1, std::chrono::seconds(20)));
    EXPECT_TRUE(spinner->shown.load()) << "while the server holds the answer";
    server().releaseSlow();
    asking.join();
    EXPECT_NE(answer, nullptr);
    EXPECT_FALSE(spinner->shown.load());
    // A failed exchange takes it down as well.
    VornSenderHttp nowhere(std::string("https://127.0.0.1:1/VUX/services/R3"), trustingClient());
    EXPECT_THROW(nowhere.transportXML(request()), NetworkOperationException);
    EXPECT_FALSE(spinner->shown.load());
}

TEST_F(VornSenderHttpTest, TheCertificateIsCapturedOncePerSenderAndOrigin) {
    LogCapture log;
    VornSenderHttp sender(server().r3Url(true), trustingClient());
    sender.transportXML(request());
    sender.transportXML(request());
    EXPECT_EQ(log.count("[R5 sender]: Extract certs, WorkaroundCheckSSLCertificates true\n"), 1U);
    // Plain http shows no certificate; its origin has none.
    sender.transportXML(request(), server().r3Url(false));
    EXPECT_FALSE(sender.getR3Certificate(server().r3Url(false)).has_value());
    EXPECT_EQ(sender.getR3Certificate(), server().certificates().serverDer());

    VornSenderHttp another(server().r3Url(true), trustingClient());
    another.transportXML(request());
    EXPECT_EQ(log.count("[R5 sender]: Extract certs, WorkaroundCheckSSLCertificates true\n"), 2U);
}

TEST_F(VornSenderHttpTest, EachServerAnswersWithItsOwnCertificate) {
    RefServer second(RefServerOptions{.http = false});
    second.start();
    const std::string bundle = ::testing::TempDir() + "vorn-two-authorities.pem";
    std::ofstream(bundle, std::ios::trunc) << server().certificates().authorityPem()
                                           << second.certificates().authorityPem();
    TransportSettings settings;
    settings.caFile = bundle;
    {
        VornSenderHttp sender(server().r3Url(true),
                             std::make_shared<HttpClient>(std::make_shared<const TransportSettings>(settings)));
        sender.transportXML(request());
        EXPECT_EQ(sender.getR3Certificate(second.r3Url(true)), second.certificates().serverDer());
        EXPECT_EQ(sender.getR3Certificate(server().r3Url(true)), server().certificates().serverDer());
        EXPECT_EQ(sender.getR3Certificate(), server().certificates().serverDer());
    }
    second.stop();
    std::remove(bundle.c_str());
}

TEST_F(VornSenderHttpTest, AnEmptyReplyIsANetworkFailureWithItsLogLines) {
    canned() = RefCannedProtocolSide(std::nullopt);  // answers 500 with nothing
    LogCapture log;
    VornSenderHttp sender(server().r3Url(false));
    EXPECT_THROW(sender.transportXML(request()), NetworkOperationException);
    const auto lines = log.lines();
    const auto empty = std::find(lines.begin(), lines.end(), "[R5 sender]: Req is empty\n");
    const auto failure = std::find(lines.begin(), lines.end(), "[R5 sender]: Network exception 2\n");
    ASSERT_NE(empty, lines.end());
    ASSERT_NE(failure, lines.end());
    EXPECT_LT(empty, failure);
    EXPECT_EQ(sender.lastFailure(), "Server status code: 500");
}

TEST_F(VornSenderHttpTest, HostileServersFailTheExchangeWithAReason) {
    struct Row {
        RefFault::Kind kind;
        const char* reason;
    };
    const Row rows[] = {
        {RefFault::Kind::TRUNCATED, "transfer closed"},
        {RefFault::Kind::OVERSIZED, "reply longer than"},
        {RefFault::Kind::SLOW, "timed out"},
        {RefFault::Kind::CONTENT_TYPE, "content type refused"},
        {RefFault::Kind::HTML, "content type refused"},
        {RefFault::Kind::REDIRECT, "Server status code: 302"},
        {RefFault::Kind::DROPPED, "transfer closed"},
        {RefFault::Kind::WRONG_CERTIFICATE, "certificate subject name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        // A short time-out only where the server is meant to be too slow.
        TransportSettings settings = trusting();
        if (row.kind == RefFault::Kind::SLOW) {
            settings.postTimeoutMillis = 3000;
        }
        test::SettingsScope scope(settings);
        server().reset();
        RefFault fault;
        fault.kind = row.kind;
        server().addFault(fault);
        VornSenderHttp sender(server().r3Url(true), std::make_shared<HttpClient>(scope.get()));
        EXPECT_THROW(sender.transportXML(request()), NetworkOperationException);
        const std::string failure = sender.lastFailure().value_or("");
        // Under load the short time-out may strike during the TLS handshake,
        // which libcurl words as "SSL connection timeout".
        const bool reason = failure.find(row.reason) != std::string::npos ||
                            (row.kind == RefFault::Kind::SLOW && failure.find("timeout") != std::string::npos);
        EXPECT_TRUE(reason) << failure;
        EXPECT_FALSE(sender.getR3Certificate().has_value());
        server().releaseSlow();
    }
}

TEST_F(VornSenderHttpTest, ASecondServerNeverSetSendsNothing) {
    VornSenderHttp sender(server().r3Url(false));
    EXPECT_THROW(sender.transportXML2(request()), NetworkOperationException);
    EXPECT_TRUE(server().requests().empty());
    sender.setVUX2(server().r3Url(false));
    EXPECT_NE(sender.transportXML2(request()), nullptr);
}

TEST_F(VornSenderHttpTest, TheBindingExchangeProbesThenPosts) {
    VornSenderHttp sender(server().r3Url(true), trustingClient());
    KELMARbinding binding;
    binding.setVersion(std::string("1.3"));
    binding.setBindingId(Bytes{9, 9});
    binding.setVornInputType(std::string("URI"));
    const auto response = sender.doRequestVUX(binding, server().r3Url(true));
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->getStatusSp(), "SLP");
    const auto seen = server().requests();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].operation, "KELMARbinding");
    EXPECT_EQ(sender.getR3Certificate(), server().certificates().serverDer());

    RefFault fault;
    fault.kind = RefFault::Kind::HTML;
    fault.target = RefFault::Target::BINDING;
    server().addFault(fault);
    EXPECT_THROW(sender.doRequestVUX(binding, server().r3Url(true)), NetworkOperationException);
}

TEST_F(VornSenderHttpTest, ASimulatorReportsTheConfiguredCertificate) {
    TransportSettings settings = trusting();
    settings.simulatorCertificate = Bytes{0x30, 0x03, 0x02, 0x01, 0x01};
    VornSenderHttp sender(server().r3Url(true),
                         std::make_shared<HttpClient>(std::make_shared<const TransportSettings>(settings)));
    EXPECT_EQ(sender.getR3Certificate(), settings.simulatorCertificate);
    sender.transportXML(request());
    EXPECT_EQ(sender.getR3Certificate(), settings.simulatorCertificate);
    EXPECT_EQ(sender.getR3Certificate(server().r3Url(true)), settings.simulatorCertificate);
}

// Moves the installed clock while the server answers.
class SlowAnswer : public RefProtocolSide {
public:
    explicit SlowAnswer(std::shared_ptr<FakeClock> clock) : clock_(std::move(clock)) {}
    std::optional<std::string> answer(const SOAPElement&, std::string_view) override {
        clock_->advance(1234);
        return test::cannedReply();
    }

private:
    std::shared_ptr<FakeClock> clock_;
};

TEST_F(VornSenderHttpTest, TheRoundTripFeedsTheEntropyPool) {
    auto clock = std::make_shared<FakeClock>(5000);
    Clock::ref.set(clock);
    server().setProtocolSide(std::make_shared<SlowAnswer>(clock));
    VornSenderHttp sender(server().r3Url(false));
    sender.transportXML(request());
    EXPECT_EQ(VornSenderHttp::getLastRoundTripMillis(), 1234);
    const Bytes seed = CommunicationUpdateSeed().onUpdate();
    EXPECT_EQ(std::string(seed.begin(), seed.end()), "1234");
    // A failed exchange counts too.
    canned() = RefCannedProtocolSide(std::nullopt);
    server().setProtocolSide(std::make_shared<RefCannedProtocolSide>());
    EXPECT_THROW(sender.transportXML(request()), NetworkOperationException);
    EXPECT_EQ(VornSenderHttp::getLastRoundTripMillis(), 0);
    const Bytes zero = CommunicationUpdateSeed().onUpdate();
    EXPECT_EQ(std::string(zero.begin(), zero.end()), "0");
    Clock::ref.set(nullptr);
}

TEST_F(VornSenderHttpTest, TheObserverSeesNamesNeverValues) {
    auto observer = std::make_shared<RecordingObserver>();
    ExchangeObserver::ref.set(observer);
    canned().push(test::cannedReply("<version>1.3</version><Iu1><statusSp>OK</statusSp></Iu1>"));
    VornSenderHttp sender(server().r3Url(false) + "?bindingKey=c2VjcmV0");
    sender.transportXML(request());
    ExchangeObserver::ref.set(nullptr);
    ASSERT_EQ(observer->reports.size(), 1U);
    const ExchangeReport& report = observer->reports[0];
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.operation, "KELMARrequest");
    EXPECT_EQ(report.sent, (std::vector<std::string>{"version", "authId"}));
    EXPECT_EQ(report.received, (std::vector<std::string>{"version", "Iu1"}));
    EXPECT_EQ(report.url.find("c2VjcmV0"), std::string::npos) << report.url;
}

}  // namespace
}  // namespace vorn
