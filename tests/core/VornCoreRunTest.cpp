#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RunFakes.h"
#include "core/run/VornCore.h"
#include "core/ports/VornCoreMemory.h"
#include "platform/run/ExchangeShield.h"
#include "vocabulary/errors/NetworkOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {
namespace {

using namespace test;
using RetCode = VornReturnCode;
using FinalActType = VornFinalActionType;

class RunTest : public RunFixture {};

// ---------------------------------------------------------------- opening and negotiation

TEST_F(RunTest, WaitingForTheBindingKeyRepeatsTheSameRequestEveryHundredMilliseconds) {
    for (int i = 0; i < 3; ++i) sender->thenParts(version("1.9") + vux("WBK"));
    sender->thenParts(version("1.9") + "<ii1/>");
    sender->thenParts("<ii2/>");
    sender->thenParts(aokWith("CC_OUR"));
    const auto result = start();
    ASSERT_GE(sender->count(), 4u);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(sender->xmlAt(i), sender->xmlAt(0));
    EXPECT_EQ(sender->xmlAt(0), "<request><version>1.9</version><authId>AQID</authId></request>");
    EXPECT_EQ(scope.sleeper->requests(), (std::vector<std::int64_t>{100, 100, 100}));
    EXPECT_EQ(handled(), (std::vector<std::string>{"ii1", "ii2", "aok"}));
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(FinalActType::OPEN_URL));
    EXPECT_EQ(io->calls().front(), "startDisplayActivity");
    EXPECT_EQ(core().getTlsR3BindingCert(), OptBytes(ScriptedSender::theCertificate()));
}

TEST_F(RunTest, AnErrorWithoutStatusIsNotWaitedOnAndEndsWithTheEmptyResult) {
    engine().setStatusVorn(RetCode::VORN_RC_OK);
    sender->thenParts(version("1.9") + errorPart());
    const auto result = start();
    EXPECT_EQ(sender->count(), 1u);
    EXPECT_TRUE(scope.sleeper->requests().empty());
    EXPECT_EQ(result.getAuthId(), input.getAuthId());
    EXPECT_FALSE(result.getAuthKey());
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(FinalActType::NOTHING_TO_DO));
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_ERR);
    EXPECT_EQ(engine().finalSignals, (std::vector<VornReturnCode>{RetCode::VORN_RC_ERR}));
}

TEST_F(RunTest, TheServersVersionGivesTheRunsIndex) {
    const std::pair<std::string, int> table[] = {{"", 0},        {version("1.1"), 1},  {version("1.5"), 5},
                                                 {version("1.8"), 8}, {version("1.9"), 10}, {version("1.10"), 11},
                                                 {version("UNKNOWN"), 10}, {version("7.7"), 10}};
    for (const auto& [part, index] : table) {
        SCOPED_TRACE(part);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(part + errorPart());
        VornCore run(0, VornCoreEnv(store, io), s);
        run.start(input, VornInputType::VORN_INP_TYPE_QR_CODE);
        EXPECT_EQ(run.getOutVersion(), index);
    }
}

TEST_F(RunTest, PlatformInputTypesFoldForServersBelowIndexSix) {
    using InputType = VornInputType;
    struct Case {
        InputType type;
        const char* version;
        InputType reported;
    } cases[] = {
        {InputType::VORN_INP_TYPE_IOS_QR_CODE, "1.5", InputType::VORN_INP_TYPE_QR_CODE},
        {InputType::VORN_INP_TYPE_ANDROID_QR_CODE, "1.5", InputType::VORN_INP_TYPE_QR_CODE},
        {InputType::VORN_INP_TYPE_IOS_URI_SCHEMA, "1.1", InputType::VORN_INP_TYPE_URI_SCHEMA},
        {InputType::VORN_INP_TYPE_ANDROID_URI_SCHEMA, "1.5", InputType::VORN_INP_TYPE_URI_SCHEMA},
        {InputType::VORN_INP_TYPE_IOS_QR_CODE, "1.6", InputType::VORN_INP_TYPE_IOS_QR_CODE},
        {InputType::VORN_INP_TYPE_ANDROID_URI_SCHEMA, "1.9", InputType::VORN_INP_TYPE_ANDROID_URI_SCHEMA},
        {InputType::VORN_INP_TYPE_VORN_GUI, "1.5", InputType::VORN_INP_TYPE_VORN_GUI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type.name()) + " at " + c.version);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version(c.version) + errorPart());
        VornCore run(0, VornCoreEnv(store, io), s);
        run.start(input, c.type);
        EXPECT_EQ(run.getInputType(), c.reported);
    }
}

TEST_F(RunTest, TheInternalBrowserNeedsIndexTen) {
    for (const auto& [v, served] : {std::pair{"1.8", false}, std::pair{"1.9", true}, std::pair{"1.10", true}}) {
        SCOPED_TRACE(v);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version(v) + errorPart());
        VornCore run(0, VornCoreEnv(store, io), s);
        auto& e = scope.engines->at(scope.engines->made() - 1);
        const auto result = run.start(input, VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER);
        EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(FinalActType::NOTHING_TO_DO));
        EXPECT_EQ(s->count(), 1u);
        if (served) {
            EXPECT_NE(e.getStatusVorn(), RetCode::VORN_RC_USF);
        } else {
            EXPECT_EQ(e.getStatusVorn(), RetCode::VORN_RC_USF);
            EXPECT_EQ(e.finalSignals, (std::vector<VornReturnCode>{RetCode::VORN_RC_USF}));
        }
    }
}

TEST_F(RunTest, TheFirstPartOfTheAnswerChoosesTheOperation) {
    struct Case {
        std::string parts;
        std::string first;  // the engine's first handler; empty: none
    } cases[] = {
        {"<ii1/><ri1/><iu1/><ic1/><rc1/><ie1/><xu1/>", "ii1"},
        {"<ri1/><iu1/><ic1/><rc1/><ie1/><xu1/>", "ri1"},
        {"<iu1/><ic1/><rc1/><ie1/><xu1/>", "iu1"},
        {"<ic1/><rc1/><ie1/><xu1/>" + errorPart(), "ic1"},
        {"<rc1/><ie1/><xu1/>", "rc1"},
        {"<ie1/><xu1/>", "ie1"},
        {"<xu1/>" + errorPart(), "xu1"},
        {errorPart(), ""},
        {"<ii2/>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version("1.9") + c.parts);
        VornCore run(0, VornCoreEnv(store, io), s);
        auto& e = scope.engines->at(scope.engines->made() - 1);
        run.start(input, VornInputType::VORN_INP_TYPE_QR_CODE);
        if (c.first.empty()) {
            EXPECT_TRUE(e.handled.empty());
        } else {
            ASSERT_FALSE(e.handled.empty());
            EXPECT_EQ(e.handled.front(), c.first);
        }
        EXPECT_EQ(e.enforcedDelete, c.first == "ie1");
    }
}

TEST_F(RunTest, AnAnswerWithoutAPartIKnowIsAnUnsupportedFeature) {
    sender->thenParts(version("1.9") + "<ii2/>");
    const auto result = start();
    EXPECT_EQ(sender->errorReports(), 1u);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(FinalActType::ERROR_PROCESSOR_CONTROL));
}

TEST_F(RunTest, TheAuthIdIsTakenFromTheAnswerWhenTheInputHasNone) {
    input.setAuthId(OptBytes());
    sender->thenParts(version("1.9") + "<authId>CQk=</authId><ii1/>");
    sender->thenParts(errorPart());
    start();
    EXPECT_EQ(core().getAuthId(), OptBytes(Bytes{9, 9}));
    EXPECT_TRUE(contains(sender->xmlAt(1), "<authId>CQk=</authId>"));
}

TEST_F(RunTest, NoAuthIdOnEitherSideAndAnEmptyOneFromTheServerFailTheRun) {
    for (const std::string& authPart : {std::string(), std::string("<authId></authId>")}) {
        SCOPED_TRACE(authPart);
        VornCoreInput bare;
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version("1.9") + authPart + "<ii1/>");
        s->thenParts(errorPart());
        VornCore run(0, VornCoreEnv(store, io), s);
        auto& e = scope.engines->at(scope.engines->made() - 1);
        const auto result = run.start(bare, VornInputType::VORN_INP_TYPE_QR_CODE);
        EXPECT_TRUE(e.handled.empty());
        ASSERT_EQ(s->count(), 2u);
        // The error report goes without authId.
        EXPECT_EQ(s->xmlAt(1), "<request><errorMessage><status>ERR</status></errorMessage></request>");
        EXPECT_FALSE(result.getAuthId());
        EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(FinalActType::ERROR_PROCESSOR_CONTROL));
    }
}

TEST_F(RunTest, TheInputsInterfaceVersionIsChecked) {
    const std::pair<std::optional<std::string>, bool> table[] = {
        {std::nullopt, true}, {"1.0", true}, {"1.1", true}, {"UNKNOWN", true}, {"1.2", false}, {"", false}};
    for (const auto& [v, accepted] : table) {
        SCOPED_TRACE(v.value_or("<absent>"));
        input.setVersion(v);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version("1.9") + errorPart());
        VornCore run(0, VornCoreEnv(store, io), s);
        run.start(input, VornInputType::VORN_INP_TYPE_QR_CODE);
        ASSERT_EQ(s->count(), 1u);
        EXPECT_EQ(contains(s->xmlAt(0), "<errorMessage>"), !accepted);
    }
}

TEST_F(RunTest, ALocalIndexIsAnsweredWithoutTheNetwork) {
    input.setLocalIndex(std::string("somewhere"));
    const auto result = start();
    EXPECT_EQ(sender->count(), 0u);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(FinalActType::NOTHING_TO_DO));
    EXPECT_FALSE(result.getAuthId());
}

TEST_F(RunTest, ARunStartsOnce) {
    sender->thenParts(version("1.9") + errorPart());
    start();
    const auto second = start();
    EXPECT_EQ(sender->errorReports(), 1u);
    EXPECT_EQ(second.getVornFinalAction(), std::optional<VornFinalActionType>(FinalActType::ERROR_PROCESSOR_CONTROL));
}

// ---------------------------------------------------------------- results

TEST_F(RunTest, TheFinalStatusChoosesActionNameAndKey) {
    struct Case {
        std::string last;  // the answer that ends the open
        const char* version;
        std::optional<FinalActType> action;  // none: refused
        bool name, key;
    } cases[] = {
        {aokWith("CC_CLV"), "1.9", FinalActType::CLOSE_VORN, true, false},
        {aokWith("CC_SCM"), "1.9", FinalActType::SEND_URL_CMD, true, true},
        {aokWith("CC_OUR"), "1.9", FinalActType::OPEN_URL, true, true},
        {aokWith("CC_BCL"), "1.9", FinalActType::BACK_TO_CALLER, true, true},
        {aokWith("CC_BQR"), "1.9", FinalActType::BACK_TO_READER, false, false},
        {aokWith("NTD"), "1.9", FinalActType::NOTHING_TO_DO, false, false},
        {aokWith("CC_CVG"), "1.9", FinalActType::USE_VORN_GUI, false, true},
        {aokWith("CC_OIB"), "1.9", FinalActType::OPEN_INTERNAL_BROWSER, true, true},
        {aokWith("CC_OISB"), "1.9", FinalActType::OPEN_SECURED_INTERNAL_BROWSER, true, true},
        {aokWith("OK"), "1.5", FinalActType::VERSION_3_1_COMPATIBILITY, true, true},
        {aokWith("OK"), "1.6", std::nullopt, false, false},
        {"<ri3><returnStatus>CC_CLV</returnStatus></ri3>", "1.9", FinalActType::CLOSE_VORN, true, false},
        {"<ii3><returnStatus>CC_BCL</returnStatus></ii3>", "1.9", FinalActType::BACK_TO_CALLER, true, true},
        {"<nothing/>", "1.9", FinalActType::NOTHING_TO_DO, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last + " at " + c.version);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version(c.version) + "<iu1/>");
        s->thenParts("<iu2/>");
        s->thenParts(c.last);
        scope.engines->setup([&](ScriptedEngine& e) { e.setStatusVorn(RetCode::VORN_RC_OK); });
        VornCore run(0, VornCoreEnv(store, io), s);
        auto& e = scope.engines->at(scope.engines->made() - 1);
        run.setVornReturnName(chars("https://return.test/"));
        run.setAuthKey(Bytes{7, 7});
        const auto result = run.start(input, VornInputType::VORN_INP_TYPE_QR_CODE);
        if (!c.action) {
            EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::ERROR_PROCESSOR_CONTROL));
            EXPECT_EQ(s->errorReports(), 1u);
            continue;
        }
        EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(*c.action));
        EXPECT_EQ(result.getVornReturnName().has_value(), c.name);
        EXPECT_EQ(result.getAuthKey().has_value(), c.key);
        EXPECT_EQ(result.getAuthId(), input.getAuthId());
        EXPECT_EQ(e.localFactors().calls, (std::vector<std::string>{"finalLfUpdate"}));
        const bool signalled = *c.action != FinalActType::NOTHING_TO_DO;
        EXPECT_EQ(e.finalSignals, signalled ? std::vector<VornReturnCode>{RetCode::VORN_RC_OK} : std::vector<VornReturnCode>{});
    }
    scope.engines->setup(nullptr);
}

TEST_F(RunTest, AnIi3ReplyIsSentAndItsAokDecidesWithoutTheEnginesAok) {
    engine().on("ii3", [](const KELMARresponse&) { return ScriptedEngine::marked("ii3"); });
    sender->thenParts(version("1.9") + "<ii1/>");
    sender->thenParts("<ii2/>");
    sender->thenParts("<ii3><returnStatus>CC_CLV</returnStatus></ii3>");
    sender->thenParts(aokWith("CC_OUR"));
    const auto result = start();
    EXPECT_EQ(handled(), (std::vector<std::string>{"ii1", "ii2", "ii3"}));
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::OPEN_URL));
    EXPECT_TRUE(contains(sender->xmlAt(3), "<version>ii3</version><authId>AQID</authId>"));
}

TEST_F(RunTest, AThirdInitMessageWithAnAokIsClosedByTheIi3HandlerAlone) {
    sender->thenParts(version("1.9") + "<ii1/>");
    sender->thenParts("<ii2/>");
    sender->thenParts("<ii3><returnStatus>CC_CLV</returnStatus></ii3>" + aokWith("CC_OUR"));
    const auto result = start();
    EXPECT_EQ(handled(), (std::vector<std::string>{"ii1", "ii2", "ii3"}));
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::CLOSE_VORN));
}

TEST_F(RunTest, AnEnforcedHomeServerOpensItsPageWhateverTheStatus) {
    engine().localFactors().homeUrl = "https://home.test/";
    engine().on("iu2", [this](const KELMARresponse&) {
        core().setEnforcedHomeVux(true);
        return ScriptedEngine::marked("iu2");
    });
    sender->thenParts(version("1.9") + "<iu1/>");
    sender->thenParts("<iu2/>");
    sender->thenParts(aokWith("CC_BQR"));
    const auto result = start();
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::OPEN_INTERNAL_BROWSER));
    EXPECT_EQ(result.getVornReturnName(), std::optional<std::string>("https://home.test/"));
    EXPECT_TRUE(io->has("enforceHomeVux https://home.test/"));
}

TEST_F(RunTest, AnEnforcedHomeServerWithoutAKnownPageKeepsTheStatusAction) {
    engine().on("iu2", [this](const KELMARresponse&) {
        core().setEnforcedHomeVux(true);
        return ScriptedEngine::marked("iu2");
    });
    sender->thenParts(version("1.9") + "<iu1/>");
    sender->thenParts("<iu2/>");
    sender->thenParts(aokWith("CC_BQR"));
    const auto result = start();
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::BACK_TO_READER));
    EXPECT_FALSE(result.getVornReturnName());
    EXPECT_FALSE(io->has("enforceHomeVux "));
}

// A cancel waits while the run holds a step its server has not seen yet:
// from the step (commitToNextRequest) until the step's request has gone out,
// which goes shielded from an abort of the exchanges under way, as do the
// exchanges of nested runs in between; the answer is still taken in, and the
// run ends at its next request. A cancel that came before the step ends the
// run at the step, before anything changed.
TEST_F(RunTest, ACancelWaitsForTheRequestOfAStepTheServerHasNotSeen) {
    struct Row {
        const char* name;
        bool cancelFirst;
        bool nested;  // a nested run's exchange and a pause inside the step
        std::vector<std::string> answers;
        std::vector<std::string> handled;
        std::vector<bool> shielded;  // each request sent
        std::optional<FinalActType> action;
    };
    const Row rows[] = {
        {"before the step", true, false, {"<iu2/>"}, {"iu1", "iu2"}, {false, false}, FinalActType::NOTHING_TO_DO},
        {"inside the step, whose answer ends the run",
         false,
         true,
         {"<iu2/>", "<xu1/>", aokWith("CC_OUR")},
         {"iu1", "iu2", "aok"},
         {false, false, true, true},
         FinalActType::OPEN_URL},
        {"inside the step, whose answer asks for more",
         false,
         false,
         {"<iu2/>", "<ii1/>"},
         {"iu1", "iu2", "ii1"},
         {false, false, true},
         FinalActType::NOTHING_TO_DO},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunBench bench(scope);
        bench.engine().setStatusVorn(RetCode::VORN_RC_OK);
        bench.sender->thenParts(version("1.9") + "<iu1/>");
        for (const auto& answer : row.answers) {
            bench.sender->thenParts(answer);
        }
        std::vector<bool> shielded;
        bench.sender->onSend([&shielded](std::size_t) { shielded.push_back(ExchangeShield::isUp()); });
        bench.engine().on("iu2", [&bench, &row](const KELMARresponse&) {
            if (row.cancelFirst) {
                bench.core().cancel();
            }
            bench.core().commitToNextRequest();
            bench.core().cancel();
            if (row.nested) {
                const auto nested = bench.core().newVornCore();
                KELMARrequest request;
                (void)nested->doRequestTheVUX(request, "https://other.test/VUX/services/R3");
                bench.core().waitDelay(500);
            }
            return ScriptedEngine::marked("iu2");
        });
        const auto result = bench.start();
        EXPECT_EQ(bench.handled(), row.handled);
        EXPECT_EQ(shielded, row.shielded);
        EXPECT_EQ(result.getVornFinalAction(), row.action);
        EXPECT_FALSE(bench.io->has("displayEmergencyWarning NETWORK_ERROR"));
    }
}

// ---------------------------------------------------------------- identity operations

TEST_F(RunTest, ThirtyCountedAnswersAreAcceptedAndTheThirtyFirstRaisesEvenWithIi2) {
    for (const int rounds : {30, 31}) {
        SCOPED_TRACE(rounds);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version("1.9") + "<ii1/>");
        for (int i = 1; i < rounds; ++i) s->thenParts("<ii1/>");
        s->thenParts("<ii2/>");
        s->thenParts(aokWith("CC_OUR"));
        VornCore run(0, VornCoreEnv(store, io), s);
        auto& e = scope.engines->at(scope.engines->made() - 1);
        const auto result = run.start(input, VornInputType::VORN_INP_TYPE_QR_CODE);
        const bool ii2 = std::find(e.handled.begin(), e.handled.end(), "ii2") != e.handled.end();
        EXPECT_EQ(ii2, rounds == 30);
        EXPECT_EQ(s->errorReports(), rounds == 30 ? 0u : 1u);
        EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(rounds == 30 ? FinalActType::OPEN_URL : FinalActType::ERROR_PROCESSOR_CONTROL));
    }
}

TEST_F(RunTest, TheExchangeLimitIsSharedByTheOperationsOfARun) {
    // An open that turns into a change of 20 rounds and then into an init.
    sender->thenParts(version("1.9") + "<iu1/>");
    sender->thenParts("<ic1/>");
    for (int i = 0; i < 20; ++i) sender->thenParts("<ic1/>");  // rounds 1..20 counted
    sender->thenParts("<ii1/>");                                // switches before counting
    for (int i = 0; i < 10; ++i) sender->thenParts("<ii1/>");  // rounds 21..30
    sender->thenParts("<ii2/>");                                // the 31st
    const auto result = start();
    EXPECT_EQ(core().getExchangeCount(), 31);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::ERROR_PROCESSOR_CONTROL));
    EXPECT_EQ(std::count(engine().handled.begin(), engine().handled.end(), "ii2"), 0);
}

TEST_F(RunTest, OperationsFollowTheirSequences) {
    struct Case {
        const char* name;
        const char* version;
        std::vector<std::string> answers;  // the first one opens the run
        std::vector<std::string> handlers;
        std::optional<FinalActType> action;  // ERROR_PROCESSOR_CONTROL for an error end
    } cases[] = {
        {"init", "1.9", {"<ii1/>", "<ii2/>", aokWith("CC_OUR")}, {"ii1", "ii2", "aok"}, FinalActType::OPEN_URL},
        {"init without ii2", "1.9", {"<ii1/>", "<nothing/>"}, {"ii1"}, FinalActType::ERROR_PROCESSOR_CONTROL},
        {"init to erase at 6", "1.6", {"<ii1/>", "<ie1/>", "<ie2/>", aokWith("CC_OUR")}, {"ii1", "ie1", "ie2", "aok"}, FinalActType::OPEN_URL},
        {"reinit", "1.9", {"<ri1/>", "<ri1/>", "<ri2/>", "<ri3><returnStatus>CC_OUR</returnStatus></ri3>"},
         {"ri1", "ri1", "ri2", "ri3"}, FinalActType::OPEN_URL},
        {"open", "1.9", {"<iu1/>", "<iu2/>", aokWith("CC_OUR")}, {"iu1", "iu2", "aok"}, FinalActType::OPEN_URL},
        {"open to init", "1.9", {"<iu1/>", "<ii1/>", "<ii2/>", aokWith("CC_OUR")}, {"iu1", "ii1", "ii2", "aok"}, FinalActType::OPEN_URL},
        {"open to change", "1.9", {"<iu1/>", "<ic1/>", "<ic2/>", "<ic3/>", aokWith("CC_OUR")},
         {"iu1", "ic1", "ic2", "ic3", "aok"}, FinalActType::OPEN_URL},
        {"open to erase at 5", "1.5", {"<iu1/>", "<ie1/>"}, {"iu1"}, FinalActType::ERROR_PROCESSOR_CONTROL},
        {"open to erase at 6", "1.6", {"<iu1/>", "<ie1/>", "<ie2/>", "<nothing/>"}, {"iu1", "ie1", "ie2"}, FinalActType::NOTHING_TO_DO},
        {"open, ii1 after iu2 at 8", "1.8", {"<iu1/>", "<iu2/>", "<ii1/>"}, {"iu1", "iu2"}, FinalActType::NOTHING_TO_DO},
        {"open, ii1 after iu2 at 10", "1.9", {"<iu1/>", "<iu2/>", "<ii1/>", "<ii2/>", aokWith("CC_OUR")},
         {"iu1", "iu2", "ii1", "ii2", "aok"}, FinalActType::OPEN_URL},
        {"change", "1.9", {"<ic1/>", "<ic1/>", "<ic2/>", "<ic3/>", aokWith("CC_OUR")},
         {"ic1", "ic1", "ic2", "ic3", "aok"}, FinalActType::OPEN_URL},
        {"change with ic3 only", "1.9", {"<ic1/>", "<ic3/>"}, {"ic1"}, FinalActType::ERROR_PROCESSOR_CONTROL},
        {"change, ii1 without ic3 at 10", "1.9", {"<ic1/>", "<ic2/>", "<ii1/>"}, {"ic1", "ic2"}, FinalActType::ERROR_PROCESSOR_CONTROL},
        {"change, ii1 with ic3 at 10", "1.9", {"<ic1/>", "<ic2/>", "<ic3/><ii1/>", "<ii2/>", aokWith("CC_OUR")},
         {"ic1", "ic2", "ii1", "ii2", "aok"}, FinalActType::OPEN_URL},
        {"change to init at 6", "1.6", {"<ic1/>", "<ii1/>", "<ii2/>", aokWith("CC_OUR")}, {"ic1", "ii1", "ii2", "aok"}, FinalActType::OPEN_URL},
        {"rechange", "1.9", {"<rc1/>", "<rc1/>", "<ic2/>", "<ic3/>", aokWith("CC_OUR")},
         {"rc1", "rc1", "ic2", "ic3", "aok"}, FinalActType::OPEN_URL},
        {"rechange without ic3", "1.9", {"<rc1/>", "<ic2/>", "<nothing/>"}, {"rc1", "ic2"}, FinalActType::ERROR_PROCESSOR_CONTROL},
        {"erase", "1.9", {"<ie1/>", "<ie2/>", aokWith("CC_OUR")}, {"ie1", "ie2", "aok"}, FinalActType::OPEN_URL},
        {"erase without ie2", "1.9", {"<ie1/>", "<nothing/>"}, {"ie1"}, FinalActType::ERROR_PROCESSOR_CONTROL},
        {"erase then open at 6", "1.6", {"<ie1/>", "<ie2/>", "<iu1/>", "<iu2/>", aokWith("CC_OUR")},
         {"ie1", "ie2", "iu1", "iu2", "aok"}, FinalActType::OPEN_URL},
        {"erase then open at 5", "1.5", {"<ie1/>", "<ie2/>", "<iu1/>"}, {"ie1", "ie2"}, FinalActType::NOTHING_TO_DO},
        {"error ends an operation", "1.9", {"<iu1/>", errorPart()}, {"iu1"}, FinalActType::ERROR_PROCESSOR_CONTROL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version(c.version) + c.answers.front());
        for (std::size_t i = 1; i < c.answers.size(); ++i) s->thenParts(c.answers[i]);
        s->always(answer(errorPart()));  // answers the error report of an error end
        VornCore run(0, VornCoreEnv(store, io), s);
        auto& e = scope.engines->at(scope.engines->made() - 1);
        const auto result = run.start(input, VornInputType::VORN_INP_TYPE_QR_CODE);
        EXPECT_EQ(e.handled, c.handlers);
        EXPECT_EQ(result.getVornFinalAction(), c.action);
        EXPECT_EQ(s->errorReports(), *c.action == FinalActType::ERROR_PROCESSOR_CONTROL && c.answers.back() != errorPart() ? 1u : 0u);
    }
}

// ---------------------------------------------------------------- failures

TEST_F(RunTest, ATransportFailureShowsTheNetworkErrorAndSendsNothingMore) {
    sender->thenParts(version("1.9") + "<ii1/>");
    sender->thenFailure();
    const auto result = start();
    EXPECT_EQ(sender->count(), 2u);
    EXPECT_EQ(sender->errorReports(), 0u);
    EXPECT_TRUE(io->has("displayEmergencyWarning NETWORK_ERROR"));
    EXPECT_EQ(engine().finalSignals, (std::vector<VornReturnCode>{RetCode::VORN_RC_NTE}));
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::NOTHING_TO_DO));
    EXPECT_EQ(result.getAuthId(), input.getAuthId());
    EXPECT_EQ(scope.listener->count(), 1u);
}

// The run's end is told from its status: a break after a good step leaves
// no OK behind, and the user's own cancel is not warned of as a broken
// connection.
TEST_F(RunTest, ABrokenRunNeverEndsWithTheOkOfItsLastGoodStep) {
    struct Row {
        const char* name;
        bool cancel;
        bool warned;  // of a broken connection
        RetCode status;
    };
    const Row rows[] = {
        {"the connection breaks", false, true, RetCode::VORN_RC_NTE},
        {"the user cancels", true, false, RetCode::VORN_RC_NAU},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunBench bench(scope);
        bench.engine().setStatusVorn(RetCode::VORN_RC_OK);
        bench.sender->thenParts(version("1.9") + "<ii1/>");
        bench.sender->thenFailure();
        if (row.cancel) {
            bench.core().cancel();
        }
        (void)bench.start();
        EXPECT_EQ(bench.io->has("displayEmergencyWarning NETWORK_ERROR"), row.warned);
        EXPECT_EQ(bench.engine().getStatusVorn(), row.status);
        EXPECT_EQ(bench.engine().finalSignals, (std::vector<VornReturnCode>{RetCode::VORN_RC_NTE}));
        EXPECT_EQ(bench.sender->errorReports(), 0u);
    }
}

TEST_F(RunTest, NoAnswerAtAllIsATransportFailure) {
    sender->thenNothing();
    const auto result = start();
    EXPECT_EQ(sender->count(), 1u);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::NOTHING_TO_DO));
    EXPECT_TRUE(io->has("displayEmergencyWarning NETWORK_ERROR"));
    EXPECT_EQ(core().getTlsR3BindingCert(), OptBytes(ScriptedSender::theCertificate()));
}

TEST_F(RunTest, FailuresAreReportedOnceWithTheRunsAuthIdAndNoVersion) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::size_t listenerCalls;
    } cases[] = {
        {"unsupported", [] { unsupported(); }, 2},
        {"CRYPTO_ERR", [] { throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR)); }, 1},
        {"crypto text", [] { throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTOGRAPHIC_ERROR)); }, 1},
        {"other security", [] { throw VornSecondarySecurityException(std::string("other")); }, 2},
        {"no message", [] { throw VornSecondarySecurityException(std::nullopt); }, 2},
        {"std", [] { throw std::runtime_error("x"); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto listener = std::make_shared<CountingListener>();
        ExceptionListener::setImpl(listener);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version("1.6") + "<ii1/>");
        s->thenParts(errorPart());
        scope.engines->setup([&](ScriptedEngine& e) {
            e.setStatusVorn(RetCode::VORN_RC_OK);
            e.on("ii1", [&](const KELMARresponse&) -> VornCoreRunEngine::Request {
                c.raise();
                return nullptr;
            });
        });
        VornCore run(0, VornCoreEnv(store, io), s);
        auto& e = scope.engines->at(scope.engines->made() - 1);
        const auto result = run.start(input, VornInputType::VORN_INP_TYPE_QR_CODE);
        ASSERT_EQ(s->count(), 2u);
        EXPECT_EQ(s->xmlAt(1), "<request><authId>AQID</authId><errorMessage><status>ERR</status></errorMessage></request>");
        EXPECT_EQ(listener->count(), c.listenerCalls);
        EXPECT_EQ(e.getStatusVorn(), RetCode::VORN_RC_ERR);
        EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::ERROR_PROCESSOR_CONTROL));
        EXPECT_EQ(result.getAuthId(), input.getAuthId());
        EXPECT_FALSE(result.getAuthKey());
    }
    scope.engines->setup(nullptr);
    ExceptionListener::setImpl(scope.listener);
}

TEST_F(RunTest, TheRandomPauseBeforeAReportIsTakenOnce) {
    RandomScope random({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    sender->thenParts(version("1.6") + "<ii1/>");
    sender->thenParts("<nothing/>");  // no ii2: the error end
    sender->always(answer(errorPart()));
    start();
    EXPECT_EQ(sender->errorReports(), 1u);
    EXPECT_EQ(scope.sleeper->total(), 5000);
}

TEST_F(RunTest, AFailureAfterTheOpeningReportsOnceAndTheReportsAnswerDecidesFromIndexSeven) {
    struct Case {
        const char* version;
        std::string reportAnswer;
        FinalActType action;
        std::optional<std::string> name;
    } cases[] = {
        {"1.9", errorPart("<returnStatus>CC_OUR</returnStatus><vornReturnName>https://r.test/</vornReturnName>"),
         FinalActType::OPEN_URL, "https://r.test/"},
        {"1.7", errorPart("<returnStatus>CC_BQR</returnStatus>"), FinalActType::BACK_TO_READER, std::nullopt},
        {"1.9", errorPart("<returnStatus>ERR</returnStatus>"), FinalActType::ERROR_PROCESSOR_CONTROL, std::nullopt},
        {"1.9", errorPart("<returnStatus>BOGUS</returnStatus>"), FinalActType::ERROR_PROCESSOR_CONTROL, std::nullopt},
        {"1.9", "<nothing/>", FinalActType::ERROR_PROCESSOR_CONTROL, std::nullopt},
        {"1.6", errorPart("<returnStatus>CC_OUR</returnStatus>"), FinalActType::ERROR_PROCESSOR_CONTROL, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.reportAnswer);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version(c.version) + "<iu1/>");
        s->thenParts("<iu2/>");
        s->thenParts(aokWith("OK@"));  // a status that names no code
        s->thenParts(c.reportAnswer);
        VornCore run(0, VornCoreEnv(store, io), s);
        const auto result = run.start(input, VornInputType::VORN_INP_TYPE_QR_CODE);
        EXPECT_EQ(s->errorReports(), 1u);
        EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(c.action));
        EXPECT_EQ(result.getVornReturnName(), c.name);
    }
}

TEST_F(RunTest, ASecondaryCommunicationErrorLeavesTheRun) {
    engine().on("ii1", [](const KELMARresponse&) -> VornCoreRunEngine::Request {
        throw VornSecondarySecurityException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    });
    sender->thenParts(version("1.9") + "<ii1/>");
    try {
        start();
        FAIL() << "no exception";
    } catch (const UnsupportedOperationException& e) {
        EXPECT_TRUE(e.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    EXPECT_EQ(sender->count(), 1u);
}

TEST_F(RunTest, ASecondaryTransportFailureEndsWithTheStatusSce) {
    engine().setStatusVorn(RetCode::VORN_RC_OK);
    engine().on("ii1", [](const KELMARresponse&) -> VornCoreRunEngine::Request {
        throw NetworkOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    });
    sender->thenParts(version("1.6") + "<ii1/>");
    sender->thenParts(errorPart());
    const auto result = start();
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_SCE);
    EXPECT_EQ(sender->errorReports(), 1u);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::ERROR_PROCESSOR_CONTROL));
    EXPECT_FALSE(io->has("displayEmergencyWarning NETWORK_ERROR"));
}

TEST_F(RunTest, AnUnreadableStatusInTheOpeningAnswerEndsThroughTheFailureHandling) {
    sender->thenParts(version("1.9") + vux("BOGUS"));
    sender->thenParts(errorPart());
    const auto result = start();
    EXPECT_EQ(sender->errorReports(), 1u);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::ERROR_PROCESSOR_CONTROL));
}

// ---------------------------------------------------------------- error end

TEST_F(RunTest, TheErrorEndKeepsSeventeenServerStatusesAndOtherwiseSetsErr) {
    const char* kept[] = {"PTO", "LI", "DMR", "UMR", "CMR", "MET", "MCT", "MAD", "PCD",
                          "DR",  "URM", "UTR", "GRR", "DGR", "DI", "UU", "RHE"};
    std::vector<std::pair<std::string, std::optional<RetCode>>> cases;
    for (const char* code : kept) cases.emplace_back(vux(code), RetCode::create(std::string_view(code)));
    for (const char* other : {"KO", "ERR", "NAU", "SCE", "OK"}) cases.emplace_back(vux(other), RetCode::VORN_RC_ERR);
    cases.emplace_back(errorPart(), RetCode::VORN_RC_ERR);
    cases.emplace_back(vux("BOGUS"), RetCode::VORN_RC_ERR);  // unreadable: unknown, not an escape
    EXPECT_EQ(std::size(kept), 17u);
    for (const auto& [error, expected] : cases) {
        SCOPED_TRACE(error);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version("1.9") + "<iu1/>");
        s->thenParts(error);
        scope.engines->setup([](ScriptedEngine& e) { e.setStatusVorn(RetCode::VORN_RC_OK); });
        VornCore run(0, VornCoreEnv(store, io), s);
        auto& e = scope.engines->at(scope.engines->made() - 1);
        const auto result = run.start(input, VornInputType::VORN_INP_TYPE_QR_CODE);
        EXPECT_EQ(e.getStatusVorn(), *expected);
        EXPECT_EQ(s->count(), 2u);  // an error from the server is not reported back
        EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::ERROR_PROCESSOR_CONTROL));
    }
    scope.engines->setup(nullptr);
}

TEST_F(RunTest, AnEngineStatusOtherThanOkIsKeptByTheErrorEnd) {
    for (const RetCode status : {RetCode(RetCode::VORN_RC_SCE), RetCode(RetCode::VORN_RC_NAU), RetCode(RetCode::VORN_RC_UNKNOWN)}) {
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version("1.9") + "<iu1/>");
        s->thenParts(vux("LI"));
        scope.engines->setup([&](ScriptedEngine& e) { e.setStatusVorn(status); });
        VornCore run(0, VornCoreEnv(store, io), s);
        auto& e = scope.engines->at(scope.engines->made() - 1);
        run.start(input, VornInputType::VORN_INP_TYPE_QR_CODE);
        EXPECT_EQ(e.getStatusVorn(), status);
    }
    scope.engines->setup(nullptr);
}

TEST_F(RunTest, TheUnknownProviderIsShownBeforeTheErrorEndDoesAnythingElse) {
    engine().setStatusVorn(RetCode::VORN_RC_USP);
    sender->thenParts(version("1.9") + "<iu1/>");
    sender->thenParts(vux("LI"));
    start();
    const auto calls = io->calls();
    const auto show = std::find(calls.begin(), calls.end(), "showDisplay");
    ASSERT_NE(show, calls.end());
    EXPECT_EQ(*(show + 1), "displayEmergencyWarning UNKNOWN_SERVICE_PROVIDER");
}

// However the error end chooses the final action, the screens are told once
// how the run ended, with the engine's status (here a duplicate identity).
TEST_F(RunTest, EveryErrorEndGivesTheFinalSignalsOnceWithTheEnginesStatus) {
    struct Case {
        const char* version;
        std::string error;
        FinalActType action;
    } cases[] = {
        {"1.7", vux("DI"), FinalActType::ERROR_PROCESSOR_CONTROL},
        {"1.9", vux("DI"), FinalActType::ERROR_PROCESSOR_CONTROL},
        {"1.9", errorPart("<statusVux>DI</statusVux><returnStatus>ERR</returnStatus>"), FinalActType::ERROR_PROCESSOR_CONTROL},
        {"1.9", errorPart("<statusVux>DI</statusVux><returnStatus>DI</returnStatus>"), FinalActType::ERROR_PROCESSOR_CONTROL},
        {"1.9", errorPart("<returnStatus>BOGUS</returnStatus>"), FinalActType::ERROR_PROCESSOR_CONTROL},
        {"1.9", errorPart("<statusVux>DI</statusVux><returnStatus>CC_OUR</returnStatus>"), FinalActType::OPEN_URL},
        {"1.9", errorPart("<statusVux>DI</statusVux><returnStatus>NTD</returnStatus>"), FinalActType::NOTHING_TO_DO},
        {"1.6", vux("DI"), FinalActType::ERROR_PROCESSOR_CONTROL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.error);
        auto s = std::make_shared<ScriptedSender>();
        s->thenParts(version(c.version) + "<ii1/>");
        s->thenParts(c.error);
        scope.engines->setup([](ScriptedEngine& e) {
            e.setStatusVorn(RetCode::VORN_RC_OK);
            e.on("ii1", [&e](const KELMARresponse&) -> VornCoreRunEngine::Request {
                e.setStatusVorn(RetCode::VORN_RC_DI);  // the provider's identity is held already
                return ScriptedEngine::marked("ii1r");
            });
        });
        VornCore run(0, VornCoreEnv(store, io), s);
        auto& e = scope.engines->at(scope.engines->made() - 1);
        const auto result = run.start(input, VornInputType::VORN_INP_TYPE_QR_CODE);
        EXPECT_EQ(s->count(), 2u);
        EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(c.action));
        EXPECT_EQ(e.getStatusVorn(), RetCode::VORN_RC_DI);
        EXPECT_EQ(e.finalSignals, (std::vector<VornReturnCode>{RetCode::VORN_RC_DI}));
    }
    scope.engines->setup(nullptr);
}

class DirectInitTest : public RunTest {
protected:
    // An extended use whose server first creates the identity, then ends with `error`.
    VornCoreResult run(const std::string& error) {
        record = std::make_shared<VornCoreIdRecord>();
        record->setSpid(chars("provider"));
        record->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
        store->getMemory().push_back(record);
        engine().actIdRecord = record;
        sender->thenParts(version("1.9") + "<xu1/>");
        sender->thenParts("<ii1/>");
        sender->thenParts("<ii2/>");
        sender->thenParts("<created/>");  // the init is complete; extended use goes on
        sender->thenParts(error);
        return start();
    }
    std::shared_ptr<VornCoreIdRecord> record;
};

TEST_F(DirectInitTest, TheNewIdentityIsDroppedByAnErrorEnd) {
    run(vux("ERR"));
    EXPECT_TRUE(core().wasDirectInit());
    EXPECT_TRUE(io->has("deleteDisplaySP"));
    EXPECT_NE(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
}

TEST_F(DirectInitTest, TheNewIdentityIsKeptAfterASecondaryCommunicationErrorOfTheServer) {
    run(vux("SCE"));
    EXPECT_TRUE(core().wasDirectInit());
    EXPECT_FALSE(io->has("deleteDisplaySP"));
    EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
}

TEST_F(DirectInitTest, AReplicaFactorRecordIsNeverDroppedHere) {
    engine().localFactors().replicaFactor = true;
    run(vux("ERR"));
    EXPECT_TRUE(core().wasDirectInit());
    EXPECT_FALSE(io->has("deleteDisplaySP"));
    EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
}

TEST_F(RunTest, ProcessExceptionAlwaysGivesKo) {
    RandomScope random({0x00, 0x00, 0x80});
    const UnsupportedOperationException error(std::string("x"));
    EXPECT_EQ(core().processException(error), RetCode::VORN_RC_KO);
    EXPECT_EQ(scope.listener->count(), 1u);
    EXPECT_LE(scope.sleeper->total(), 5000);
    EXPECT_GT(scope.sleeper->total(), 0);
}

}  // namespace
}  // namespace vorn
