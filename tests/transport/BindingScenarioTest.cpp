#include <gtest/gtest.h>

#include "BindingTestSupport.h"
#include "TransportTestSupport.h"
#include "foundation/text/Base64.h"
#include "transport/BindingCore.h"

namespace vorn {
namespace {

using RetCode = VornReturnCode;
using Kind = RefBindingSide::Kind;
using test::BindingTimeScope;
using test::FakeBindingEnv;
using test::InProcessBindingSender;
using test::step;

const Bytes kBindingId = {1, 2, 3, 4};
const Bytes kAuthId = {'A', 'B', 'C'};
const Bytes kLaunchKey = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

std::shared_ptr<VornCoreInput> launchInput(bool withBindingId = true) {
    auto input = std::make_shared<VornCoreInput>();
    input->setAuthId(kAuthId);
    input->setVuxUrl(std::string("https://vux.example/VUX/services/R3"));
    if (withBindingId) {
        input->setBindingId(Base64::encode(kBindingId));
    }
    input->setBindingKey(kLaunchKey);
    return input;
}

RefBindingStep with(RefBindingStep s, const std::function<void(RefBindingStep&)>& change) {
    change(s);
    return s;
}

struct Row {
    const char* name;
    std::vector<RefBindingStep> bind = {}, wait = {}, stop = {};
    VornInputType type = VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA;
    bool bindingId = true;
    std::set<std::size_t> failing = {};
    std::int64_t deadline = 300000;
    // What the exchange must come to.
    std::size_t bindPosts = 0, waitPosts = 0, stopPosts = 0;
    std::vector<RetCode> messages = {};
    int qr = 0;          // shown and cleared, as often
    int localRuns = 0;
    std::optional<VornFinalActionType> action = std::nullopt;  // none: no result
    bool authKey = false;
    std::size_t pauses = 0;  // of 200 ms
    bool randomPause = false;
    std::vector<std::string> stopStatuses = {};  // the proxy module's, per stop; unchecked when empty
};

const RefBindingStep kSticky = with(step("PIS"), [](RefBindingStep& s) { s.sticky = true; });

TEST(BindingScenario, Table) {
    using FinalActType = VornFinalActionType;
    const auto v10 = [](RefBindingStep s) {
        s.version = std::string("1.0");
        s.sign = false;
        s.withSecret = false;
        return s;
    };
    const Row rows[] = {
        // channels and missing values
        {.name = "a QR input runs locally and sends nothing", .type = VornInputType::VORN_INP_TYPE_IOS_QR_CODE,
         .localRuns = 1, .action = FinalActType::BACK_TO_CALLER},
        {.name = "no binding identifier", .bindingId = false, .messages = {RetCode::VORN_RC_NTD}},
        // the binding loop
        {.name = "three waits for the binding key, then a local run",
         .bind = {step("WBK"), step("WBK"), step("WBK"), step("SLP")}, .bindPosts = 4, .localRuns = 1,
         .action = FinalActType::BACK_TO_CALLER, .pauses = 3},
        {.name = "a second unknown-version answer ends it", .bind = {step("UV"), step("UV")}, .bindPosts = 2,
         .messages = {RetCode::VORN_RC_ERR}},
        {.name = "nothing to do, and a stop the server keeps answering PIS",
         .bind = {step("NTD", "NTD")}, .stop = {kSticky}, .bindPosts = 1, .stopPosts = 11,
         .messages = {RetCode::VORN_RC_NTD}, .action = FinalActType::NOTHING_TO_DO},
        {.name = "nothing to do without a return status is a failure from 1.1 on", .bind = {step("NTD")},
         .bindPosts = 1, .stopPosts = 2, .messages = {RetCode::VORN_RC_NTD, RetCode::VORN_RC_ERR}, .randomPause = true,
         .stopStatuses = {"NoAction", "error"}},
        {.name = "nothing to do without a return status from a 1.0 server", .bind = {v10(step("NTD"))},
         .bindPosts = 1, .stopPosts = 1, .messages = {RetCode::VORN_RC_NTD}, .action = FinalActType::VERSION_3_1_COMPATIBILITY,
         .stopStatuses = {"NoAction"}},
        {.name = "an error verdict without a return status ends with nothing to do", .bind = {step("ERR")},
         .bindPosts = 1, .messages = {RetCode::VORN_RC_ERR}, .action = FinalActType::NOTHING_TO_DO},
        {.name = "an internal-browser request to a server before 1.3", .bind = {with(step("SLP"), [](auto& s) {
             s.version = std::string("1.2");
         })},
         .type = VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER, .bindPosts = 1, .stopPosts = 1,
         .messages = {RetCode::VORN_RC_NTD}, .action = FinalActType::NOTHING_TO_DO},
        {.name = "a 1.0 server stops without a return status", .bind = {v10(step("STO"))}, .bindPosts = 1,
         .messages = {RetCode::VORN_RC_ERR}, .action = FinalActType::NOTHING_TO_DO},
        // the QR phase
        {.name = "QR, two BKA, then OK back to the caller", .bind = {step("DQC0")},
         .wait = {step("BKA"), step("BKA"), step("OK", "CC_BCL")}, .bindPosts = 1, .waitPosts = 3, .qr = 1,
         .action = FinalActType::BACK_TO_CALLER, .authKey = true, .pauses = 2},
        {.name = "QR, then the server's binding time-out", .bind = {step("DLQ")}, .wait = {step("BTO", "CC_BQR")},
         .bindPosts = 1, .waitPosts = 1, .messages = {RetCode::VUX_RC_BTO}, .qr = 1, .action = FinalActType::BACK_TO_READER},
        {.name = "QR, then the server's time-out without a return status", .bind = {step("DLQ")},
         .wait = {step("BTO")}, .bindPosts = 1, .waitPosts = 1, .stopPosts = 1,
         .messages = {RetCode::VUX_RC_BTO, RetCode::VORN_RC_ERR}, .qr = 1, .randomPause = true, .stopStatuses = {"error"}},
        {.name = "QR, then the server's error verdict", .bind = {step("DQC0")}, .wait = {step("ERR", "CC_BCL")},
         .bindPosts = 1, .waitPosts = 1, .messages = {RetCode::VORN_RC_ERR}, .qr = 1, .action = FinalActType::BACK_TO_CALLER},
        {.name = "QR, then the server's error verdict without a return status", .bind = {step("DQC0")},
         .wait = {step("ERR")}, .bindPosts = 1, .waitPosts = 1, .stopPosts = 1,
         .messages = {RetCode::VORN_RC_ERR, RetCode::VORN_RC_ERR}, .qr = 1, .randomPause = true, .stopStatuses = {"error"}},
        {.name = "QR, PIS, then BKA and OK; the second loop keeps the return status", .bind = {step("DQT")},
         .wait = {step("PIS", "CC_OUR"), step("BKA"), step("OK", "CC_BCL")}, .bindPosts = 1, .waitPosts = 3, .qr = 1,
         .action = FinalActType::OPEN_URL, .authKey = true, .pauses = 1},
        {.name = "QR, then a wait answer of another version", .bind = {step("DQC0")},
         .wait = {with(step("OK"), [](auto& s) { s.version = std::string("1.2"); })}, .bindPosts = 1,
         .waitPosts = 1, .stopPosts = 1, .messages = {RetCode::VORN_RC_ERR, RetCode::VORN_RC_ERR}, .qr = 1,
         .randomPause = true},
        // the deadline of all rounds
        {.name = "the deadline ends the binding loop", .bind = {with(step("WBK"), [](auto& s) { s.sticky = true; })},
         .deadline = 1000, .bindPosts = 5, .messages = {RetCode::VUX_RC_BTO}, .action = FinalActType::NOTHING_TO_DO, .pauses = 5},
        {.name = "the deadline ends the QR wait", .bind = {step("DQC0")},
         .wait = {with(step("BKA"), [](auto& s) { s.sticky = true; })}, .deadline = 1000, .bindPosts = 1,
         .waitPosts = 5, .messages = {RetCode::VUX_RC_BTO}, .qr = 1, .action = FinalActType::NOTHING_TO_DO, .pauses = 5},
        // From 1.1 on the client's own deadline ends with nothing to do; a 1.0
        // server's binding ends as its other answers without a return status.
        {.name = "the deadline ends a 1.1 server's binding loop", .bind = {with(step("WBK"), [](auto& s) {
             s.sticky = true;
             s.version = std::string("1.1");
         })},
         .deadline = 1000, .bindPosts = 5, .messages = {RetCode::VUX_RC_BTO}, .action = FinalActType::NOTHING_TO_DO, .pauses = 5},
        {.name = "the deadline ends a 1.1 server's QR wait",
         .bind = {with(step("DQC0"), [](auto& s) { s.version = std::string("1.1"); })},
         .wait = {with(step("BKA"), [](auto& s) {
             s.sticky = true;
             s.version = std::string("1.1");
         })},
         .deadline = 1000, .bindPosts = 1, .waitPosts = 5, .messages = {RetCode::VUX_RC_BTO}, .qr = 1,
         .action = FinalActType::NOTHING_TO_DO, .pauses = 5},
        {.name = "the deadline ends a 1.0 server's binding loop", .bind = {with(v10(step("WBK")), [](auto& s) {
             s.sticky = true;
         })},
         .deadline = 1000, .bindPosts = 5, .messages = {RetCode::VUX_RC_BTO},
         .action = FinalActType::VERSION_3_1_COMPATIBILITY, .pauses = 5},
        // versions and signatures
        {.name = "an unsigned 1.0 answer is taken", .bind = {v10(step("SLP"))}, .bindPosts = 1, .localRuns = 1,
         .action = FinalActType::BACK_TO_CALLER},
        {.name = "an unsigned 1.1 answer is refused",
         .bind = {with(step("SLP"), [](auto& s) { s.version = std::string("1.1"), s.sign = false; })},
         .bindPosts = 1, .messages = {RetCode::VORN_RC_ERR}, .action = FinalActType::NOTHING_TO_DO},
        {.name = "an unknown version is refused",
         .bind = {with(step("SLP"), [](auto& s) { s.version = std::string("2.0"); })}, .bindPosts = 1,
         .messages = {RetCode::VORN_RC_ERR}, .action = FinalActType::NOTHING_TO_DO},
        {.name = "an error answer", .bind = {with(step("SLP"), [](auto& s) { s.errorMessage = true; })},
         .bindPosts = 1, .messages = {RetCode::VORN_RC_ERR}, .action = FinalActType::NOTHING_TO_DO},
        // the failure handler
        {.name = "the transport fails on the first post", .failing = {0}, .bindPosts = 1, .stopPosts = 1,
         .messages = {RetCode::VORN_RC_NTE}, .randomPause = true},
        {.name = "a bad signature on the binding answer",
         .bind = {with(step("SLP"), [](auto& s) { s.corruptSignature = true; })}, .bindPosts = 1, .stopPosts = 1,
         .messages = {RetCode::VORN_RC_ERR}, .randomPause = true},
        {.name = "a bad signature in the QR phase clears the QR code", .bind = {step("DQC0")},
         .wait = {with(step("OK"), [](auto& s) { s.corruptSignature = true; })}, .bindPosts = 1, .waitPosts = 1,
         .stopPosts = 1, .messages = {RetCode::VORN_RC_ERR}, .qr = 1, .randomPause = true},
        {.name = "a signed wait answer carrying a secret", .bind = {step("DQC0")},
         .wait = {with(step("OK"), [](auto& s) { s.secretInWait = true; })}, .bindPosts = 1, .waitPosts = 1,
         .stopPosts = 1, .messages = {RetCode::VORN_RC_ERR}, .qr = 1, .randomPause = true},
        {.name = "an answer without a status is an error",
         .bind = {with(step("SLP"), [](auto& s) { s.omitStatus = true; })}, .bindPosts = 1, .stopPosts = 1,
         .messages = {RetCode::VORN_RC_ERR}, .randomPause = true},
        {.name = "an error answer whose return URI is too long",
         .bind = {with(step("ERR"), [](auto& s) { s.returnUri = std::string(10001, 'u'), s.errorMessage = true; })},
         .bindPosts = 1,
         .stopPosts = 1, .messages = {RetCode::VORN_RC_SCE}, .randomPause = true},
        {.name = "a failure in the failure handler's stop is swallowed", .failing = {0, 1}, .bindPosts = 1,
         .stopPosts = 1, .messages = {RetCode::VORN_RC_NTE}, .randomPause = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BindingTimeScope time;
        TransportSettings settings;
        settings.bindingDeadlineMillis = row.deadline;
        test::SettingsScope scope(settings);
        FakeBindingEnv env;
        auto sender = std::make_shared<InProcessBindingSender>();
        sender->side.script(Kind::BIND, row.bind);
        sender->side.script(Kind::WAIT, row.wait);
        sender->side.script(Kind::STOP, row.stop);
        sender->side.registerLaunch(kBindingId, kAuthId, kLaunchKey);
        sender->failing = row.failing;
        BindingCore core(sender, env, "https://vux.example/VUX/services/R3");
        const auto input = launchInput(row.bindingId);
        core.doRequest(input, row.type);

        EXPECT_EQ(sender->count(Kind::BIND), row.bindPosts);
        EXPECT_EQ(sender->count(Kind::WAIT), row.waitPosts);
        EXPECT_EQ(sender->count(Kind::STOP), row.stopPosts);
        EXPECT_EQ(env.messages, row.messages);
        EXPECT_EQ(env.qrShown, row.qr);
        EXPECT_EQ(env.qrCleared, row.qr);
        EXPECT_EQ(env.localKeys.size(), static_cast<std::size_t>(row.localRuns));
        ASSERT_EQ(env.results.size(), row.action ? 1U : 0U);
        const auto outcome = sender->side.outcome(kBindingId);
        if (row.action) {
            const auto& result = env.results[0];
            EXPECT_EQ(result->getVornFinalAction(), row.action);
            EXPECT_EQ(result->getAuthKey().has_value(), row.authKey);
            if (row.authKey) {
                ASSERT_TRUE(outcome.has_value());
                EXPECT_EQ(result->getAuthKey(), outcome->authKey) << "client and server derive one auth key";
            }
            if (row.localRuns == 0 && row.type != VornInputType::VORN_INP_TYPE_IOS_QR_CODE) {
                EXPECT_EQ(result->getAuthId(), kAuthId);
            }
        }
        // The key the server derived is the key the client used or showed.
        if (row.bindPosts > 0 && outcome && (row.localRuns > 0 || row.qr > 0) && !row.failing.size()) {
            const OptBytes used = row.localRuns > 0 ? env.localKeys[0] : OptBytes(env.shownKeys[0]);
            EXPECT_EQ(used, outcome->bindingKey);
        }
        std::size_t pauses = 0;
        std::size_t random = 0;
        for (const std::int64_t sleep : time.sleeps()) {
            if (sleep == 200) {
                ++pauses;
            } else {
                ++random;
                EXPECT_LE(sleep, 5000);
            }
        }
        EXPECT_EQ(pauses, row.pauses);
        EXPECT_EQ(random, row.randomPause ? 1U : 0U);
        if (!row.stopStatuses.empty()) {
            std::vector<std::string> stops;
            for (const auto& request : sender->requests) {
                if (request.kind == Kind::STOP && !request.modules.empty()) {
                    stops.push_back(request.modules[0].status);
                }
            }
            EXPECT_EQ(stops, row.stopStatuses);
        }
    }
}

TEST(BindingScenario, StepDownSendsVersionOneZeroAndTheGenericChannel) {
    BindingTimeScope time;
    FakeBindingEnv env;
    auto sender = std::make_shared<InProcessBindingSender>();
    sender->side.script(Kind::BIND, {step("UV"), step("SLP")});
    BindingCore core(sender, env, "https://vux.example/VUX/services/R3");
    core.doRequest(launchInput(), VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA);
    ASSERT_EQ(sender->requests.size(), 2U);
    EXPECT_EQ(sender->requests[0].version, "1.3");
    EXPECT_EQ(sender->requests[0].inputType, "IURI");
    EXPECT_EQ(sender->requests[1].version, "1.0");
    EXPECT_EQ(sender->requests[1].inputType, "URI");
    EXPECT_EQ(sender->requests[1].publicKey, VornProxyBindingControl::getEncodedPublicKey());
    EXPECT_EQ(env.localKeys.size(), 1U);
}

TEST(BindingScenario, RequestsCarryTheModulesAndStopsTheirStatus) {
    BindingTimeScope time;
    FakeBindingEnv env;
    env.withModule = false;
    auto sender = std::make_shared<InProcessBindingSender>();
    sender->failing = {0};
    BindingCore core(sender, env, "https://vux.example/VUX/services/R3");
    core.doRequest(launchInput(), VornInputType::VORN_INP_TYPE_URI_SCHEMA);
    ASSERT_EQ(sender->requests.size(), 2U);
    const auto& first = sender->requests[0];
    EXPECT_EQ(first.bindingId, kBindingId);
    ASSERT_EQ(first.modules.size(), 1U) << "no main module: the proxy's alone";
    EXPECT_EQ(first.modules[0].technology, "KELMAR");
    EXPECT_EQ(first.modules[0].name, "VP2");
    EXPECT_EQ(first.modules[0].version, "V2.5");
    EXPECT_EQ(first.modules[0].status, "active");
    const auto& stop = sender->requests[1];
    EXPECT_EQ(stop.kind, Kind::STOP);
    EXPECT_FALSE(stop.bindingId.has_value()) << "a stop after a failure names no binding";
    ASSERT_EQ(stop.modules.size(), 1U);
    EXPECT_EQ(stop.modules[0].status, "error");
    EXPECT_FALSE(stop.version.has_value());
}

TEST(BindingScenario, WaitRequestsOfAOneZeroServerCarryNoVersion) {
    BindingTimeScope time;
    FakeBindingEnv env;
    auto sender = std::make_shared<InProcessBindingSender>();
    RefBindingStep qr = step("DLQ", "CC_BQR");
    qr.version = std::string("1.0");
    qr.sign = false;
    qr.withSecret = false;
    RefBindingStep ok = step("OK", "CC_BQR");
    ok.version = std::string("1.0");
    sender->side.script(Kind::BIND, {qr});
    sender->side.script(Kind::WAIT, {ok});
    BindingCore core(sender, env, "https://vux.example/VUX/services/R3");
    core.doRequest(launchInput(), VornInputType::VORN_INP_TYPE_URI_SCHEMA);
    ASSERT_EQ(sender->requests.size(), 2U);
    EXPECT_EQ(sender->requests[1].kind, Kind::WAIT);
    EXPECT_FALSE(sender->requests[1].version.has_value());
    EXPECT_EQ(sender->requests[1].bindingId, kBindingId);
    ASSERT_EQ(env.results.size(), 1U);
    EXPECT_EQ(env.results[0]->getVornFinalAction(), VornFinalActionType::BACK_TO_READER);
    EXPECT_FALSE(env.results[0]->getAuthKey().has_value()) << "no session secret, no auth key";
}

}  // namespace
}  // namespace vorn
