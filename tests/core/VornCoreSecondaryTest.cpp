/*
 * Plays runs against scripted servers and checks what they send, return and record. It covers
 * nested runs to a secondary server, the local server, the default ports, the legacy start and the
 * replica update. A test queues the answers in the order the run will ask for them, starts the
 * run, then compares the XML sent, the steps the engine handled and the codes. A nested run has
 * its own engine, found by its position in scope.engines, so the order in which runs are made
 * matters. Table tests build a new RunBench per case within the same scope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RunFakes.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/run/VornCoreLocalServer.h"
#include "vocabulary/errors/NetworkOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn {
namespace {

using namespace test;
using RetCode = VornReturnCode;
using FinalActType = VornFinalActionType;

const std::string kUrl = "https://second.test/VUX/services/R3";

// A nested run of the calling run against a secondary server.
class SecondaryTest : public RunFixture {
protected:
    SecondaryTest() {
        engine();  // the calling run's engine comes first
        nestedPort = core().newVornCore();
    }
    // The factory returns the port interface, while the tests read getters of VornCore itself. The
    // cast is unchecked and relies on newVornCore making a VornCore.
    VornCore& nested() { return static_cast<VornCore&>(*nestedPort); }
    // Position 1 is right only because the constructor made the calling run's engine first. Tests
    // that create further runs take the engine at made() - 1 instead.
    ScriptedEngine& secondary() { return scope.engines->at(1); }
    // Without a calling engine the nested run has no caller whose provider list or pending
    // confirmation it could use; tests about those pass one.
    RetCode communicate(std::int32_t mode, VornCoreRunEngine* calling = nullptr, const OptChars& spId = chars("second")) {
        return nested().secondaryVuxCommunication(calling, kUrl, spId, nullptr, mode, true, false);
    }
    // The first answer brings the version and the secondary authId, BQY=, which is the bytes 5,6.
    // Later answers are queued without either.
    void openWith(const std::string& v, const std::string& parts) {
        sender->thenParts(version(v) + "<authId>BQY=</authId>" + parts);
    }
    std::unique_ptr<VornCoreRunPort> nestedPort;
};

TEST_F(SecondaryTest, TheFullSequenceCarriesTheSecondaryAuthIdToTheSecondaryServer) {
    secondary().setStatusVorn(RetCode::VORN_RC_OK);
    // One answer is queued for each request of the sequence: sx1, sx2 and sx3.
    openWith("1.9", "<sx1r/>");
    sender->thenParts("<sx2r/>");
    sender->thenParts("<sx3r><sY>Bwc=</sY></sx3r>");
    EXPECT_EQ(communicate(1), RetCode::VORN_RC_OK);
    const auto sent = sender->sent();
    ASSERT_EQ(sent.size(), 3u);
    // The opening request has no authId because the secondary server hands it out only in its
    // first answer.
    EXPECT_EQ(sent[0].xml, "<request><version>1.9</version><sx1></sx1></request>");
    // The scripted engine puts the name of the answer it handled into the version element. The
    // second request thus proves that it was built from sx1r, and the third that it was built from
    // sx2r.
    EXPECT_TRUE(contains(sent[1].xml, "<version>sx1r</version><authId>BQY=</authId>"));
    EXPECT_TRUE(contains(sent[2].xml, "<version>sx2r</version><authId>BQY=</authId>"));
    for (const auto& s : sent) EXPECT_EQ(s.url, std::optional<std::string>(kUrl));
    EXPECT_EQ(secondary().handled, (std::vector<std::string>{"sx1r", "sx2r", "sx3r"}));
    EXPECT_EQ(secondary().localFactors().calls, (std::vector<std::string>{"updateLf"}));
    EXPECT_TRUE(secondary().asked);
    EXPECT_TRUE(secondary().communication);
    // The flag is down again after a completed sequence; after a network failure it stays up, as a
    // later test shows.
    EXPECT_FALSE(nested().isSecondaryVuxCommunication());
    // The server's 1.9 maps to index 10, not 9.
    EXPECT_EQ(nested().getSecondaryOutVersion(), 10);
    EXPECT_EQ(nested().getAuthId2(), OptBytes(Bytes{5, 6}));
    EXPECT_EQ(nested().getStepNumber(), 3);
    // The last answer is kept as the wait response, although it came as sx3r and not as sxwr. Its
    // sY, Bwc=, decodes to 7,7.
    ASSERT_NE(nested().getSecondaryWaitResponse(), nullptr);
    EXPECT_EQ(nested().getSecondaryWaitResponse()->getSxwr()->getSY(), OptBytes(Bytes{7, 7}));
    EXPECT_EQ(nested().getVuxUrl(), std::optional<std::string>(kUrl));
}

TEST_F(SecondaryTest, RefusalsOfTheSecondaryServerShowOnlyInTheReturnedCode) {
    // The returned code and the engine's status are separate results. After sx1r, NAP returns OK
    // and leaves the status alone, while LI returns ERR and sets the status to LI; an error to sx1
    // itself is returned unchanged. Mode 0 stops when ii1 arrives and mode 2 insists on it.
    // Version 1.5 has index 5, where ie1 counts as an unexpected answer rather than an erase.
    struct Case {
        const char* name;
        std::vector<std::string> answers;  // the first one answers sx1
        std::int32_t mode;
        RetCode expected;
        RetCode status;  // the nested engine's status afterwards
    } cases[] = {
        {"aok to sx1", {"<aok/>"}, 1, RetCode::VORN_RC_ERR, RetCode::VORN_RC_ERR},
        {"no sx1r", {"<nothing/>"}, 1, RetCode::VORN_RC_ERR, RetCode::VORN_RC_ERR},
        {"error to sx1", {vux("UU")}, 1, RetCode::VUX_RC_UU, RetCode::VUX_RC_UU},
        {"NAP keeps the status", {"<sx1r/>", vux("NAP")}, 1, RetCode::VORN_RC_OK, RetCode::VORN_RC_OK},
        {"another error sets it", {"<sx1r/>", vux("LI")}, 1, RetCode::VORN_RC_ERR, RetCode::VUX_RC_LI},
        {"mode 0 with ii1", {"<sx1r/>", "<ii1/>"}, 0, RetCode::VORN_RC_ERR, RetCode::VORN_RC_ERR},
        {"mode 2 without ii1", {"<sx1r/>", "<sx2r/>"}, 2, RetCode::VORN_RC_ERR, RetCode::VORN_RC_ERR},
        {"no sx2r", {"<sx1r/>", "<nothing/>"}, 1, RetCode::VORN_RC_ERR, RetCode::VORN_RC_ERR},
        {"ie1 at index 5 is no erase", {"<sx1r/>", "<ie1/>"}, 1, RetCode::VORN_RC_ERR, RetCode::VORN_RC_ERR},
        {"error to sx3", {"<sx1r/>", "<sx2r/>", vux("NAP")}, 1, RetCode::VORN_RC_ERR, RetCode::VORN_RC_NAP},
        {"no sx3r", {"<sx1r/>", "<sx2r/>", "<nothing/>"}, 1, RetCode::VORN_RC_ERR, RetCode::VORN_RC_ERR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunBench run(scope);
        auto nestedRun = run.core().newVornCore();
        // The nested run was made last, so its engine is the newest in the list, however many
        // earlier cases have added.
        auto& e = scope.engines->at(scope.engines->made() - 1);
        e.setStatusVorn(RetCode::VORN_RC_OK);
        // Only the first answer gets the version and authId in front, so the loop for the
        // remaining ones starts at 1.
        run.sender->thenParts(version("1.5") + "<authId>BQY=</authId>" + c.answers.front());
        for (std::size_t i = 1; i < c.answers.size(); ++i) run.sender->thenParts(c.answers[i]);
        const RetCode code = nestedRun->secondaryVuxCommunication(nullptr, kUrl, chars("second"), nullptr, c.mode, false, false);
        EXPECT_EQ(code, c.expected);
        EXPECT_EQ(e.getStatusVorn(), c.status);
        // Mode 0 receives an ii1 and still must not pass it to the engine, since that would start
        // a creation.
        EXPECT_EQ(std::count(e.handled.begin(), e.handled.end(), "ii1"), 0);
    }
}

TEST_F(SecondaryTest, CreationModeOneCreatesTheIdentityAndSendsSx2AgainFromTheFirstAnswer) {
    secondary().setStatusVorn(RetCode::VORN_RC_OK);
    std::vector<bool> fromFirst;
    // The handler notes whether the answer it is given contains an sx1r. After the creation it
    // runs a second time, and two true entries show that it gets the kept first answer, not the
    // one that ended the creation.
    secondary().on("sx1r", [&](const KELMARresponse& a) {
        fromFirst.push_back(a.getSx1R() != nullptr);
        return ScriptedEngine::marked("sx1r");
    });
    openWith("1.9", "<sx1r/>");
    // The server answers sx2 with ii1 instead of sx2r, which starts the creation. The answer
    // <created/> ends it, then sx2 is sent again and the normal sequence goes on.
    sender->thenParts("<ii1/>");
    sender->thenParts("<ii2/>");
    sender->thenParts("<created/>");
    sender->thenParts("<sx2r/>");
    sender->thenParts("<sx3r/>");
    EXPECT_EQ(communicate(1), RetCode::VORN_RC_OK);
    EXPECT_EQ(secondary().handled, (std::vector<std::string>{"sx1r", "ii1", "ii2", "sx1r", "sx2r", "sx3r"}));
    EXPECT_EQ(fromFirst, (std::vector<bool>{true, true}));
    EXPECT_TRUE(nested().wasDirectInit());
    // A creation within the nested run makes the secondary authId and version its own main values
    // as well, besides the separate secondary ones.
    EXPECT_EQ(nested().getAuthId(), OptBytes(Bytes{5, 6}));
    EXPECT_EQ(nested().getOutVersion(), 10);
    // The init's replies went to the secondary server with its authId.
    for (const auto& s : sender->sent()) EXPECT_EQ(s.url, std::optional<std::string>(kUrl));
    // Requests 0 and 1 are sx1 and sx2, so number 2 is the reply to ii1.
    EXPECT_TRUE(contains(sender->xmlAt(2), "<version>ii1</version><authId>BQY=</authId>"));
}

TEST_F(SecondaryTest, TheIi3ReplyOfASecondaryCreationGoesToTheSecondaryServerToo) {
    secondary().setStatusVorn(RetCode::VORN_RC_OK);
    secondary().on("ii3", [](const KELMARresponse&) { return ScriptedEngine::marked("ii3"); });
    openWith("1.9", "<sx1r/>");
    sender->thenParts("<ii1/>");
    sender->thenParts("<ii2/>");
    sender->thenParts("<ii3/>");
    sender->thenParts("<created/>");
    sender->thenParts("<sx2r/>");
    sender->thenParts("<sx3r/>");
    EXPECT_EQ(communicate(1), RetCode::VORN_RC_OK);
    const auto sent = sender->sent();
    // The seven requests are sx1, sx2, the replies to ii1, ii2 and ii3, then sx2 again and sx3.
    // That puts the ii3 reply at position 4.
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_TRUE(contains(sent[4].xml, "<version>ii3</version><authId>BQY=</authId>"));
    EXPECT_EQ(sent[4].url, std::optional<std::string>(kUrl));
}

TEST_F(SecondaryTest, ACreationEndingOnAnErrorLeavesTheEngineStatus) {
    secondary().setStatusVorn(RetCode::VORN_RC_OK);
    openWith("1.5", "<sx1r/>");
    sender->thenParts("<ii1/>");
    // The error arrives inside the creation, so the sequence does not resume with a second sx2.
    // What is returned is the engine's unchanged status, here OK.
    sender->thenParts(vux("LI"));
    EXPECT_EQ(communicate(1), RetCode::VORN_RC_OK);
    EXPECT_FALSE(nested().wasDirectInit());
    // The version was already taken over when the creation began: 1.5 gives 5 even though the
    // creation never completed.
    EXPECT_EQ(nested().getOutVersion(), 5);
}

TEST_F(SecondaryTest, AnEraseFirstHandsTheKeptActionsToTheServerAgainWithUssp) {
    auto action = std::make_shared<VornCoreActionRecord>();
    // The delay of 4 serves as a mark by which the action is recognised after the erase.
    action->addActionParameter(VornObjectParameter::VO_PAR_WAITING_DELAY, std::int32_t{4});
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        RunBench run(scope);
        auto nestedRun = run.core().newVornCore();
        auto& e = scope.engines->at(scope.engines->made() - 1);
        e.setStatusVorn(RetCode::VORN_RC_OK);
        // Clearing the outputs during the erase removes what was handed over before it. Whatever
        // is in the list at the end must have been handed over again.
        e.on("ie1", [&](const KELMARresponse&) {
            e.outputs.clear();
            return ScriptedEngine::marked("ie1");
        });
        // At version 1.6 an ie1 in answer to sx2 starts an erase, whereas the refusal table shows
        // that 1.5 does not accept it.
        run.sender->thenParts(version("1.6") + "<authId>BQY=</authId><sx1r/>");
        run.sender->thenParts("<ie1/>");
        run.sender->thenParts("<ie2/>");
        run.sender->thenParts("<erased/>");  // ends the erase
        run.sender->thenParts("<nothing/>");  // no ii1 after the USSP sx2
        const VornCoreRunPort::ActionRecords actions{action};
        const RetCode code = nestedRun->secondaryVuxCommunication(nullptr, kUrl, chars("s"), &actions, mode, false, false);
        EXPECT_EQ(code, RetCode::VORN_RC_ERR);
        EXPECT_FALSE(e.enforcedDelete);
        // Mode 1 follows the erase with a second sx2 that carries USSP, making five requests; as
        // its answer holds no ii1, the run returns ERR. Mode 0 ends right after the erase with the
        // same code, and the fifth queued answer is never fetched.
        if (mode == 1) {
            ASSERT_EQ(run.sender->count(), 5u);
            EXPECT_TRUE(contains(run.sender->xmlAt(4), "<sx2><statusVorn>USSP</statusVorn></sx2>"));
            EXPECT_TRUE(contains(run.sender->xmlAt(4), "<authId>BQY=</authId>"));
            ASSERT_EQ(e.outputs.size(), 1u);
            EXPECT_EQ(e.outputs[0]->getIntegerActionParameter(VornObjectParameter::VO_PAR_WAITING_DELAY), 4);
        } else {
            EXPECT_EQ(run.sender->count(), 4u);  // sx1, sx2 and the two erase replies
        }
    }
}

TEST_F(SecondaryTest, AProviderAlreadyReachedGoesWithoutTheNewProviderFlag) {
    struct Case {
        const char* name;
        OptChars spId;
        bool reachedBefore;
        bool expected;
    } cases[] = {
        {"new", chars("fresh"), false, true},
        {"the caller's own", chars("provider"), false, false},
        {"reached before", chars("again"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunBench run(scope);
        auto& caller = run.engine();
        // The provider is entered before the nested run starts, as if an earlier exchange had
        // already reached it.
        if (c.reachedBefore) caller.addSxSpid(c.spId);
        auto nestedRun = run.core().newVornCore();
        auto& e = scope.engines->at(scope.engines->made() - 1);
        run.sender->thenParts(version("1.9") + "<authId>BQY=</authId><sx1r/>");
        run.sender->thenParts("<sx2r/>");
        run.sender->thenParts("<sx3r/>");
        nestedRun->secondaryVuxCommunication(&caller, kUrl, c.spId, nullptr, 1, false, false);
        EXPECT_EQ(e.newProviderFlags, (std::vector<bool>{c.expected}));
        // In all three cases the provider is in the caller's list afterwards, so a fresh one is
        // flagged as new just once.
        EXPECT_NE(std::find(caller.sxSpid.begin(), caller.sxSpid.end(), *c.spId), caller.sxSpid.end());
    }
}

TEST_F(SecondaryTest, ThePendingLocalFactorConfirmationGoesWithTheActions) {
    // The confirmation is pending at the calling engine, not the nested one, so the nested run
    // must fetch it through the engine it is given.
    engine().localFactors().confirmation = std::make_shared<VornCoreActionRecord>();
    openWith("1.9", "<sx1r/>");
    sender->thenParts("<sx2r/>");
    sender->thenParts("<sx3r/>");
    const VornCoreRunPort::ActionRecords actions{std::make_shared<VornCoreActionRecord>()};
    nested().secondaryVuxCommunication(&engine(), kUrl, chars("s"), &actions, 1, false, false);
    ASSERT_EQ(secondary().outputs.size(), 2u);
    EXPECT_NE(secondary().outputs[0], actions[0]);  // a copy
    // The confirmation follows the kept actions and is the same object, not a copy as the action
    // before it is.
    EXPECT_EQ(secondary().outputs[1], engine().localFactors().confirmation);
}

TEST_F(SecondaryTest, FailuresReachTheCallerAsTheSecondaryOrTheUnsupportedError) {
    openWith("1.9", "<sx1r/>");
    // The failure hits the second request, when the first answer has already been accepted.
    sender->thenFailure();
    try {
        communicate(1);
        FAIL() << "no exception";
    } catch (const NetworkOperationException& e) {
        EXPECT_TRUE(e.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    // A network failure is passed on without a report to the listener. The flag for secondary
    // communication stays set, since the sequence did not reach its end.
    EXPECT_EQ(scope.listener->count(), 0u);
    EXPECT_TRUE(nested().isSecondaryVuxCommunication());

    RunBench run(scope);
    auto other = run.core().newVornCore();
    auto& e = scope.engines->at(scope.engines->made() - 1);
    // Here the error comes from the engine while it handles the answer. The caller sees just the
    // unsupported error, and the original text goes to the listener once.
    e.on("sx1r", [](const KELMARresponse&) -> VornCoreRunEngine::Request {
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
    });
    run.sender->thenParts(version("1.9") + "<authId>BQY=</authId><sx1r/>");
    expectUnsupported([&] { other->secondaryVuxCommunication(nullptr, kUrl, chars("s"), nullptr, 1, false, false); });
    EXPECT_EQ(scope.listener->texts(), (std::vector<std::string>{std::string(CoreErrors::CRYPTO_ERR)}));
}

TEST_F(SecondaryTest, WaitExchangesNeedTheThirdStepAndAWaitAnswer) {
    // Too early: the sequence ended before sx2r.
    openWith("1.9", "<nothing/>");
    // The sequence breaks off at the first answer, so the step number has not reached 3 and the
    // wait call must be refused.
    communicate(1);
    try {
        nested().secondaryVuxWaitServiceCall(kUrl);
        FAIL() << "no exception";
    } catch (const UnsupportedOperationException& e) {
        EXPECT_TRUE(e.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }

    RunBench run(scope);
    auto port = run.core().newVornCore();
    auto& waiting = static_cast<VornCore&>(*port);
    run.sender->thenParts(version("1.9") + "<authId>BQY=</authId><sx1r/>");
    run.sender->thenParts("<sx2r/>");
    run.sender->thenParts("<sx3r/>");
    // Three answers complete the sequence; the next three serve one wait call each: a wait answer,
    // an error, and an answer without the expected part.
    run.sender->thenParts("<sxwr><sY>AQ==</sY></sxwr>");
    run.sender->thenParts(errorPart());
    run.sender->thenParts("<nothing/>");
    waiting.secondaryVuxCommunication(nullptr, kUrl, chars("s"), nullptr, 1, false, false);
    waiting.secondaryVuxWaitServiceCall(kUrl);
    // The first wait call moves the step from 3 to 4, and further wait calls are still accepted at
    // 4. Its sxwr replaces the response kept from sx3r, so sY is now the single byte 1.
    EXPECT_EQ(waiting.getStepNumber(), 4);
    EXPECT_EQ(waiting.getSecondaryWaitResponse()->getSxwr()->getSY(), OptBytes(Bytes{1}));
    expectUnsupported([&] { waiting.secondaryVuxWaitServiceCall(kUrl); });
    try {
        waiting.secondaryVuxWaitServiceCall(kUrl);
        FAIL() << "no exception";
    } catch (const UnsupportedOperationException& e) {
        EXPECT_TRUE(e.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
}

// ---------------------------------------------------------------- local server

class LocalObjects : public VornCoreExtObjectHandlers {
public:
    bool isMethodSupported(EOPTypeName, VornObjectMethod) const override { return false; }
    bool verifySecurityProfile(EOPTypeName, const VornCoreExtObjectProfile&) const override { return true; }
    std::unique_ptr<VornCoreExtObjectPort> newObjectPort() const override { return std::make_unique<Port>(*this); }

    // Mutable because newObjectPort is const and hands the port a const reference, through which
    // the port still has to record its calls.
    mutable std::vector<std::string> calls;
    bool linked = true;
    OptChars secondaryName;
    bool raise = false;

private:
    class Port : public VornCoreExtObjectPort {
    public:
        explicit Port(const LocalObjects& owner) : owner_(owner) {}
        bool secondaryLocalLinkQr(const VornCoreInput&, std::int32_t, const VornCoreEnv&,
                                  const std::shared_ptr<VornSender>&) override {
            owner_.calls.push_back("secondaryLocalLinkQr");
            // The call is recorded before the throw, so a failing link also appears in the list.
            if (owner_.raise) throw std::runtime_error("link");
            return owner_.linked;
        }
        OptChars getLocalLinkSecondaryVornReturnName() const override { return owner_.secondaryName; }
        VornCoreResult fixCodeQr(const VornCoreInput&, std::int32_t, const VornCoreEnv&,
                                 const std::shared_ptr<VornSender>&) override {
            owner_.calls.push_back("fixCodeQr");
            // Returns an action that the local link never yields in these tests, so a run result
            // with OPEN_URL can be traced to this call.
            VornCoreResult result;
            result.setVornFinalAction(VornFinalActionType::OPEN_URL);
            result.setAuthKey(Bytes{4});
            return result;
        }

    private:
        const LocalObjects& owner_;
    };
};

class LocalServerTest : public RunFixture {
protected:
    // The handler reference is global. The destructor clears it so that later tests get the
    // default layer and not the objects of a finished test.
    LocalServerTest() { VornCoreExtObjectHandlers::ref.set(objects); }
    ~LocalServerTest() override { VornCoreExtObjectHandlers::ref.set(nullptr); }
    VornCoreResult serve(const std::string& index) {
        input.setLocalIndex(index);
        return start();
    }
    std::shared_ptr<LocalObjects> objects = std::make_shared<LocalObjects>();
};

TEST_F(LocalServerTest, ALocalLinkThatWentThroughGoesBackToTheReader) {
    const auto result = serve("KELMAR###VORN-MGMT/localLink");
    EXPECT_EQ(objects->calls, (std::vector<std::string>{"secondaryLocalLinkQr"}));
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::BACK_TO_READER));
    EXPECT_FALSE(result.getVornReturnName());
    EXPECT_FALSE(result.getAuthId());
    EXPECT_FALSE(result.getAuthKey());
    // The local index is served on the device itself: a run that took it for an ordinary login
    // would have sent a request.
    EXPECT_EQ(sender->count(), 0u);
}

TEST_F(LocalServerTest, WithASecondaryReturnNameTheLinkOpensTheInternalBrowser) {
    // The name given by the port decides how a successful link ends: with one, the internal
    // browser opens it; without one, the run goes back to the reader.
    objects->secondaryName = chars("https://next.test/");
    const auto result = serve("KELMAR###VORN-MGMT/localLink");
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::OPEN_INTERNAL_BROWSER));
    EXPECT_EQ(result.getVornReturnName(), std::optional<std::string>("https://next.test/"));
}

TEST_F(LocalServerTest, OnlyTheTwoExactIndicesAreServed) {
    // The index is compared exactly, so a change of case or a trailing blank is enough for no
    // object call to be made. Such a run still ends normally with NOTHING_TO_DO, the same action
    // as a link that reports false.
    struct Case {
        std::string index;
        bool linked;
        std::vector<std::string> calls;
        FinalActType action;
    } cases[] = {
        {"KELMAR###VORN-MGMT/localLink", false, {"secondaryLocalLinkQr"}, FinalActType::NOTHING_TO_DO},
        {"KELMAR###VORN-MGMT/fixCode", true, {"fixCodeQr"}, FinalActType::OPEN_URL},
        {"KELMAR###VORN-MGMT/LOCALLINK", true, {}, FinalActType::NOTHING_TO_DO},
        {"kelmar###vorn-mgmt/fixcode", true, {}, FinalActType::NOTHING_TO_DO},
        {"KELMAR###VORN-MGMT/localLink ", true, {}, FinalActType::NOTHING_TO_DO},
        {"", true, {}, FinalActType::NOTHING_TO_DO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // The object layer is shared by the cases, so its call list and link result are set afresh
        // for each; the run and its input are new anyway.
        objects->calls.clear();
        objects->linked = c.linked;
        RunBench run(scope);
        run.input.setLocalIndex(c.index);
        const auto result = run.start();
        EXPECT_EQ(objects->calls, c.calls);
        EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(c.action));
        EXPECT_EQ(run.sender->count(), 0u);
    }
}

TEST_F(LocalServerTest, AFailurePausesReportsKoAndGivesNothingToDo) {
    // Fixed random bytes keep the length of the failure pause within a known range, so its total
    // can be checked against 4900 and 5000.
    RandomScope random({0x00, 0x00, 0xFF});
    objects->raise = true;
    const auto result = serve("KELMAR###VORN-MGMT/localLink");
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::NOTHING_TO_DO));
    // The text is matched literally, so the spelling here and in the run must change together.
    EXPECT_TRUE(io->has("finishAuthnectication KO"));
    EXPECT_EQ(scope.listener->count(), 1u);
    EXPECT_GT(scope.sleeper->total(), 4900);
    EXPECT_LE(scope.sleeper->total(), 5000);
    EXPECT_EQ(sender->count(), 0u);
}

TEST_F(LocalServerTest, WithoutObjectsALocalLinkIsAFailureNotACrash) {
    // Clears the layer that the fixture has just set. The default port then refuses the link as
    // unsupported, and the run has to treat that like any other failure. The destructor's second
    // clearing changes nothing.
    VornCoreExtObjectHandlers::ref.set(nullptr);
    const auto result = serve("KELMAR###VORN-MGMT/localLink");
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::NOTHING_TO_DO));
    EXPECT_TRUE(io->has("finishAuthnectication KO"));
}

TEST(VornCoreLocalServerTest, RegisteredLocalInputKeepsItsOwnCopyOfTheIndex) {
    // The map is shared by the whole process and may already hold entries, so the test counts from
    // the size it finds and looks at the last entry.
    const auto before = VornCoreLocalServer::mapIndexSnapshot().size();
    OptChars index = chars("idx");
    VornCoreLocalServer::addMapIndex(index, VornObjectMethod::VOM_INIT, 3, nullptr);
    (*index)[0] = u'X';
    const auto after = VornCoreLocalServer::mapIndexSnapshot();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back().getLocalIndex(), chars("idx"));
    EXPECT_EQ(after.back().getExtObjectIndex(), 3);
    EXPECT_EQ(after.back().getExtObjectMethod(), VornObjectMethod::VOM_INIT);
}

// ---------------------------------------------------------------- ports without their layers

TEST(VornCorePortsTest, WithoutAnEngineFactoryNoRunCanBeMade) {
    VornCoreRunEngine::ref.set(nullptr);
    const VornCoreEnv env(std::make_shared<VornCoreInMemoryStore>(), std::make_shared<FakeCallbacks>());
    // The refusal comes from the constructor itself, so no run object without an engine can exist.
    expectUnsupported([&] { VornCore run(0, env, std::make_shared<ScriptedSender>()); });
}

class PortsTest : public RunFixture {};

TEST_F(PortsTest, TheFactorLessManagerKnowsNothingAndRefusesFactorOperations) {
    const auto manager = VornCoreLocalFactorPort::create(core(), -1, 0, core().getVornCoreEnv());
    // Compares addresses: the manager has to work on the run's own memory, since changes made to a
    // copy would be lost to the run.
    EXPECT_EQ(&manager->getCoreMemory(), &core().getMemory());
    EXPECT_FALSE(manager->getMyHomeVuxGuiUrl());
    EXPECT_FALSE(manager->getReplicaVuxSpid());
    EXPECT_FALSE(manager->isPfMultiuse());
    EXPECT_EQ(manager->getLfConfirmation(), nullptr);
    EXPECT_FALSE(manager->isReplicaFactor(nullptr));
    EXPECT_FALSE(manager->isMyHomeVux(std::string("https://home.test/")));
    EXPECT_FALSE(manager->isAvailablePersonalFactor());
    EXPECT_FALSE(manager->isAvailableComfortFactor());
    EXPECT_FALSE(manager->allowAddComfortFactor());
    // Updates do nothing here and accept null records, because a run calls them whether or not
    // factors exist. Operations that would change a factor are refused, so that nobody takes them
    // for done.
    EXPECT_NO_THROW(manager->finalLfUpdate(nullptr));
    EXPECT_NO_THROW(manager->updateLf(nullptr, engine(), nullptr, {}));
    expectUnsupported([&] { manager->changePersonalFactor(); });
    expectUnsupported([&] { manager->recoverPersonalFactor(); });
    expectUnsupported([&] { manager->removeTheVux(chars("p")); });
    expectUnsupported([&] { manager->addComfortFactor(core()); });
    expectUnsupported([&] { manager->removeComfortFactor(core()); });
}

TEST_F(PortsTest, TheObjectLessPortAnswersTheDriversOtherCallsNeutrally) {
    const auto objects = VornCoreExtObjectHandlers::get()->newObjectPort();
    EXPECT_NO_THROW(objects->replicaEnd(chars("p"), engine()));
    EXPECT_NO_THROW(objects->displayMeetingRoomUserMessage(engine()));
    // This is the one call of the group that is refused: it would have to produce a login, and
    // there is no neutral value for that.
    expectUnsupported([&] { objects->legacyOtpLoginGuiOutput(nullptr, engine(), false, VornCoreResult()); });
    EXPECT_FALSE(objects->readBrowserVariables(engine(), chars("p"), {"a"}));
    EXPECT_FALSE(objects->isBrowserVariable(engine(), chars("p"), "a"));
    // Writing browser variables reports that there was nothing to do instead of an error, so the
    // run can carry on.
    EXPECT_EQ(objects->writeBrowserVariableValue(engine(), {}), RetCode::VORN_RC_NTD);
}



class LegacyTest : public RunFixture {};

TEST_F(LegacyTest, ARunWithoutAuthIdFromTheClientsOwnInterfaceShowsItsLogin) {
    auto login = std::make_shared<VornCoreOffLineLoginData>();
    login->setUserName(std::string("user"));
    login->setPassword(std::string("1234"));
    engine().objects().login = login;
    // The server assigns the authId CAg= and ends the run with an error in the same answer, so one
    // request is enough.
    sender->thenParts(version("1.9") + "<authId>CAg=</authId>" + errorPart());
    const auto result = core().legacyOtpStart(input);
    // The caller's input stays without the authId that the server assigned during the run.
    EXPECT_FALSE(input.getAuthId());
    EXPECT_EQ(core().getInputType(), VornInputType::VORN_INP_TYPE_VORN_GUI);
    EXPECT_FALSE(contains(sender->xmlAt(0), "<authId>"));
    EXPECT_TRUE(io->has("displayLocalLoginMessage user/1234"));
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::NOTHING_TO_DO));
}

TEST_F(LegacyTest, WithoutLoginOutputNothingIsShown) {
    sender->thenParts(version("1.9") + errorPart());
    core().legacyOtpStart(input);
    // The object port is still asked once for a login; with none configured it supplies nothing to
    // show.
    EXPECT_EQ(engine().objects().calls, (std::vector<std::string>{"legacyOtpLoginGuiOutput"}));
    EXPECT_FALSE(io->has("displayLocalLoginMessage user/1234"));
}

TEST_F(LegacyTest, EveryFailureIsSwallowed) {
    // The secondary error that start itself lets through.
    engine().on("ii1", [](const KELMARresponse&) -> VornCoreRunEngine::Request {
        throw VornSecondarySecurityException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    });
    sender->thenParts(version("1.9") + "<authId>CAg=</authId><ii1/>");
    const auto result = core().legacyOtpStart(input);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::NOTHING_TO_DO));
    // The server had already sent an authId, but the result given after a failure does not contain
    // it.
    EXPECT_FALSE(result.getAuthId());
    EXPECT_EQ(scope.listener->count(), 2u);  // in the run, and once more by the legacy run
}

class UpdateRunTest : public RunFixture {
protected:
    // Puts the replica's record straight into the store, as if an earlier run had saved it. The
    // address is optional because the update depends on it.
    void storeReplica(const OptChars& spId, std::optional<std::string> url) {
        auto record = std::make_shared<VornCoreIdRecord>();
        record->setSpid(spId);
        record->setVuxUrl(std::move(url));
        record->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
        store->getMemory().push_back(record);
    }
    // Leaves out the calling run's engine, so that engine must have been made before this is
    // asked.
    std::size_t nestedRuns() { return scope.engines->made() - 1; }
    // Held by the fixture because the engine gets just a raw pointer to it.
    std::unique_ptr<VornCoreRunPort> secondaryCore;
};

TEST_F(UpdateRunTest, TheUpdateGoesToTheReplicaServerOnceWhenDue) {
    engine().localFactors().replica = chars("replica");
    storeReplica(chars("replica"), std::string("https://replica.test/"));
    // The nested run gets aok in answer to sx1 and stops there, hence the single request. The
    // update still counts as done: the replica is marked, and the second call sends nothing.
    sender->always(answer("<aok/>"));
    auto record = std::make_shared<VornCoreIdRecord>();
    record->setSpid(chars("provider"));
    core().doUpdateLocalFactor(record);
    core().doUpdateLocalFactor(record);
    EXPECT_EQ(nestedRuns(), 1u);
    ASSERT_EQ(sender->count(), 1u);
    EXPECT_EQ(sender->sent()[0].url, std::optional<std::string>("https://replica.test/"));
    EXPECT_EQ(core().getUpdatedLfSync(), chars("replica"));
}

TEST_F(UpdateRunTest, SixGuardsAndAMissingRecordSkipTheUpdate) {
    // The bench is first set up so that an update would take place. Each case then upsets one
    // condition, so a request that goes out points to the guard that failed.
    struct Case {
        const char* name;
        std::function<void(RunBench&, std::shared_ptr<VornCoreIdRecord>&)> arrange;
    } cases[] = {
        {"no replica", [](RunBench& b, std::shared_ptr<VornCoreIdRecord>&) { b.engine().localFactors().replica = std::nullopt; }},
        {"already updated", [](RunBench& b, std::shared_ptr<VornCoreIdRecord>&) { b.core().setUpdatedLfSpid(chars("replica")); }},
        {"secondary core updated",
         [this](RunBench& b, std::shared_ptr<VornCoreIdRecord>&) {
             // The nested core performs the update itself and so marks the replica as done. Its
             // engine has local factors of its own and needs the replica set separately. The
             // calling run must then notice, through secondaryCore, that the work is finished.
             secondaryCore = b.core().newVornCore();
             scope.engines->at(scope.engines->made() - 1).localFactors().replica = chars("replica");
             static_cast<VornCore&>(*secondaryCore).doUpdateLocalFactor(nullptr);  // updates and marks it
             b.engine().secondaryCore = secondaryCore.get();
         }},
        {"the replica's own identity", [](RunBench&, std::shared_ptr<VornCoreIdRecord>& record) { record->setSpid(chars("replica")); }},
        {"multi-use factor", [](RunBench& b, std::shared_ptr<VornCoreIdRecord>&) { b.engine().localFactors().multiuse = true; }},
        {"no stored record", [](RunBench& b, std::shared_ptr<VornCoreIdRecord>&) { b.store->getMemory().clear(); }},
        {"no server address",
         [](RunBench& b, std::shared_ptr<VornCoreIdRecord>&) {
             // The complete record is swapped for one without an address; adding a second record
             // would leave the usable one in the store.
             b.store->getMemory().clear();
             auto r = std::make_shared<VornCoreIdRecord>();
             r->setSpid(chars("replica"));
             r->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
             b.store->getMemory().push_back(r);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunBench bench(scope);
        bench.engine().localFactors().replica = chars("replica");
        auto replicaRecord = std::make_shared<VornCoreIdRecord>();
        replicaRecord->setSpid(chars("replica"));
        replicaRecord->setVuxUrl(std::string("https://replica.test/"));
        replicaRecord->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
        bench.store->getMemory().push_back(replicaRecord);
        bench.sender->always(answer("<aok/>"));
        auto record = std::make_shared<VornCoreIdRecord>();
        record->setSpid(chars("provider"));
        // Must come after the default setup, because the cases remove or overwrite parts of it.
        c.arrange(bench, record);
        // The case with a secondary core has already sent its own update by now, so the check
        // compares with this count and not with zero.
        const auto sentBefore = bench.sender->count();
        bench.core().doUpdateLocalFactor(record);
        EXPECT_EQ(bench.sender->count(), sentBefore);
        // The nested core is released while the bench whose core created it still exists, and the
        // next case starts without one.
        secondaryCore.reset();
    }
}

}  // namespace
}  // namespace vorn
