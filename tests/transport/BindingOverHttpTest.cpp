#include <gtest/gtest.h>

#include <thread>

#include "BindingTestSupport.h"
#include "TransportTestSupport.h"
#include "foundation/text/Base64.h"
#include "transport/BindingCore.h"
#include "transport/VornSenderHttp.h"

namespace vorn {
namespace {

using Kind = RefBindingSide::Kind;
using test::BindingTimeScope;
using test::FakeBindingEnv;
using test::step;

const Bytes kBindingId = {0x42, 0x17, 0x99};
const Bytes kAuthId = {'A', 'U', 'T', 'H'};
const Bytes kLaunchKey = Bytes(16, 0x5A);

class BindingOverHttpTest : public test::RefServerTest {
protected:
    std::shared_ptr<VornCoreInput> input() {
        auto in = std::make_shared<VornCoreInput>();
        in->setAuthId(kAuthId);
        in->setVuxUrl(server().r3Url(true));
        in->setBindingId(Base64::encode(kBindingId));
        in->setBindingKey(kLaunchKey);
        return in;
    }
    std::shared_ptr<VornSenderHttp> sender() {
        return std::make_shared<VornSenderHttp>(
            server().r3Url(true), std::make_shared<HttpClient>(std::make_shared<const TransportSettings>(trusting())));
    }
    BindingTimeScope time;
    FakeBindingEnv env;
};

TEST_F(BindingOverHttpTest, CertificateBoundQrCodeOverHttps) {
    server().registerLaunch(kBindingId, kAuthId, kLaunchKey);
    RefBindingStep qr = step("DQC2");
    qr.returnUri = "https://sp.example/welcome";
    server().scriptBinding(Kind::BIND, {qr});
    server().scriptBinding(Kind::WAIT, {step("BKA"), step("OK", "CC_BCL")});
    BindingCore core(sender(), env, server().r3Url(true));
    core.doRequest(input(), VornInputType::VORN_INP_TYPE_URI_SCHEMA);

    const auto outcome = server().bindingOutcome(kBindingId);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(env.shownKeys.size(), 1U);
    EXPECT_EQ(env.shownKeys[0], outcome->bindingKey) << "the client's binding key is the server's";
    EXPECT_TRUE(env.messages.empty());
    ASSERT_EQ(env.results.size(), 1U);
    EXPECT_EQ(env.results[0]->getVornFinalAction(), VornFinalActionType::BACK_TO_CALLER);
    EXPECT_EQ(env.results[0]->getVornReturnName(), "https://sp.example/welcome");
    EXPECT_EQ(env.results[0]->getAuthKey(), outcome->authKey);
    EXPECT_EQ(env.results[0]->getAuthId(), kAuthId);
    // Every binding post was preceded by its certificate probe.
    std::vector<std::string> methods;
    for (const auto& request : server().requests()) {
        methods.push_back(request.method);
        EXPECT_TRUE(request.tls);
    }
    EXPECT_EQ(methods, (std::vector<std::string>{"GET", "POST", "GET", "POST", "GET", "POST"}));
}

TEST_F(BindingOverHttpTest, CancelFromAnotherThreadDuringTheQrPhase) {
    server().scriptBinding(Kind::BIND, {step("DQC0")});
    // The first wait post is held until the cancel's stop has reached the server.
    RefFault hold;
    hold.kind = RefFault::Kind::SLOW;
    hold.target = RefFault::Target::BINDING;
    hold.skip = 1;
    server().addFault(hold);
    BindingCore core(sender(), env, server().r3Url(true));
    std::thread user;
    env.onQrShown = [&](const std::shared_ptr<VornCoreInput>& shown) {
        user = std::thread([&, shown] {
            // Binding probe and post, then the wait's probe and post.
            if (server().waitForRequests(4, std::chrono::seconds(20))) {
                core.cancelRequest(shown->getBindingId());
            }
            server().releaseSlow();
        });
    };
    core.doRequest(input(), VornInputType::VORN_INP_TYPE_URI_SCHEMA);
    user.join();

    const auto seen = server().requests();
    std::size_t stops = 0;
    for (const auto& request : seen) {
        if (request.operation == "KELMARbinding" && request.body.find("<wait>") == std::string::npos &&
            request.body.find("vornInputType") == std::string::npos) {
            ++stops;
            EXPECT_NE(request.body.find("QRrefused"), std::string::npos);
            EXPECT_NE(request.body.find(Base64::encode(kBindingId)), std::string::npos);
        }
    }
    EXPECT_EQ(stops, 1U);
    EXPECT_EQ(env.qrShown, 1);
    EXPECT_EQ(env.qrCleared, 1);
    EXPECT_TRUE(env.messages.empty());
    ASSERT_EQ(env.results.size(), 1U);
    EXPECT_EQ(env.results[0]->getVornFinalAction(), VornFinalActionType::NOTHING_TO_DO);
    EXPECT_FALSE(env.results[0]->getAuthKey().has_value());
    EXPECT_EQ(env.getVornProxyStatus(), VPStatus::VP_STATUS_QR_REFUSED);
}

}  // namespace
}  // namespace vorn
