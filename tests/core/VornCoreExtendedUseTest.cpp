/*
 * Drives a whole run of the core against scripted server answers and checks the extended use: its
 * opening exchanges, the wait that may follow the final acknowledgement, and the bounds on that
 * wait. Answers are queued on the fake sender in the order the run reads them, handlers registered
 * on the scripted engine react to them, and start() then plays everything at once. So all
 * scripting has to come before start(), and the assertions read the recorded traces afterwards:
 * sent messages, handler names, object calls, pauses and the final action. A wait record shared
 * between test and engine carries the control: the run goes on waiting while its waiting flag is
 * set, unless an answer, an error, the deadline or a cancel ends it first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RunFakes.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {
namespace {

using namespace test;
using RetCode = VornReturnCode;
using FinalActType = VornFinalActionType;

// An extended use that installs a wait record in its final acknowledgement.
class ExtendedUseTest : public RunFixture {
protected:
    // Shared with the engine once the aok handler has run, so a change a test makes here, even
    // after installWaitInAok(), is what the run sees.
    std::shared_ptr<VornCoreWaitControlRecord> wait = std::make_shared<VornCoreWaitControlRecord>();

    // Fills the record at once but hands it to the engine only when the aok is handled, as a real
    // acknowledgement would. With waiting false the record is installed idle, which still triggers
    // the end-of-use steps but sends no wait message. The delay's unit depends on the protocol
    // version the test opens with.
    void installWaitInAok(std::int32_t delay, bool waiting = true) {
        wait->setWaitingRequest(waiting);
        wait->setCommand(WaitMessage::WAIT_MESSAGE_XW);
        wait->setDelay(delay);
        wait->setPersonalObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        wait->setPersonalObjectMethod(VornObjectMethod::VOM_VERIFY_LF);
        engine().on("aok", [this](const KELMARresponse&) -> VornCoreRunEngine::Request {
            engine().setWaitingControl(wait);
            return nullptr;
        });
    }
    // The wait handler finishes the work after `cycles` wait answers.
    void finishAfter(int cycles) {
        // The flag is cleared while the answer is being handled, so the run sees it before it
        // would pause again. With cycles 2 the first answer leaves the count at 1 and the wait
        // goes on; the second brings it to 2 and ends it.
        engine().on("xuwr", [this, cycles](const KELMARresponse&) -> VornCoreRunEngine::Request {
            if (++waitAnswers >= cycles) wait->setWaitingRequest(false);
            return nullptr;
        });
    }
    // Queues the three answers that lead up to the wait; whatever a test queues next answers the
    // wait messages. The version travels in the first answer and selects the rules for the whole
    // run.
    void openExtendedUse(const std::string& v) {
        sender->thenParts(version(v) + "<xu1/>");
        sender->thenParts("<xu2/>");
        // Six is the length of the closing aok tag, which is swapped for an sY element plus the
        // same closing tag. The element carries the bytes 1, 2, 3 that the first wait message must
        // answer.
        sender->thenParts(aokWith("CC_OUR").replace(aokWith("CC_OUR").find("</aok>"), 6, "<sY>AQID</sY></aok>"));
    }
    // Counts by the version marker in the sent XML, so a repeated message counts again.
    std::size_t waitMessages() const {
        std::size_t n = 0;
        for (const auto& s : sender->sent()) n += contains(s.xml, "<version>xuw</version>") ? 1 : 0;
        return n;
    }
    // Starts at zero for each test, because the framework builds a new fixture object per test.
    int waitAnswers = 0;
};

TEST_F(ExtendedUseTest, TheWaitDelayIsSecondsBelowIndexSevenAndMillisecondsFromIt) {
    // The same delay of 3 pauses 3000 ms under version 1.6 and 3 ms under 1.7. Zero and negative
    // delays must give no pause at all rather than an error.
    struct Case {
        const char* version;
        std::int32_t delay;
        std::int64_t paused;
    } cases[] = {{"1.6", 3, 3000}, {"1.7", 3, 3}, {"1.9", 3, 3}, {"1.6", 0, 0}, {"1.9", -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " delay " + std::to_string(c.delay));
        // Each case needs its own engine and sender, since a finished run has used up its script
        // and handlers. The sleeper belongs to the shared scope and keeps its history across
        // cases.
        RunBench fresh(scope);
        auto e = std::make_shared<VornCoreWaitControlRecord>();
        e->setWaitingRequest(true);
        e->setCommand(WaitMessage::WAIT_MESSAGE_XW);
        e->setDelay(c.delay);
        fresh.engine().on("aok", [&](const KELMARresponse&) -> VornCoreRunEngine::Request {
            fresh.engine().setWaitingControl(e);
            return nullptr;
        });
        // Ends the wait at the first answer, so exactly one delay is measured.
        fresh.engine().on("xuwr", [&](const KELMARresponse&) -> VornCoreRunEngine::Request {
            e->setWaitingRequest(false);
            return nullptr;
        });
        fresh.sender->thenParts(version(c.version) + "<xu1/>");
        fresh.sender->thenParts("<xu2/>");
        fresh.sender->thenParts(aokWith("CC_OUR"));
        fresh.sender->thenParts("<xuwr/>");
        // Marks where this case begins in the sleeper's growing list; without it the 3000 ms of
        // the first case would be added to the later sums.
        const auto before = scope.sleeper->requests().size();
        const auto result = fresh.start();
        const auto slices = scope.sleeper->requests();
        std::int64_t paused = 0;
        for (std::size_t i = before; i < slices.size(); ++i) {
            // A long pause is cut into slices of at most 100 ms, so 3000 ms takes at least 30 of
            // them. This bounds how long a run can sleep before it looks at its deadline or a
            // cancel again.
            EXPECT_LE(slices[i], 100);
            paused += slices[i];
        }
        EXPECT_EQ(paused, c.paused);
        EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::OPEN_URL));
    }
}

TEST_F(ExtendedUseTest, TheFirstWaitMessageAnswersTheAoksSyAndLaterOnesTheServersWaitAnswers) {
    installWaitInAok(0);
    std::vector<OptBytes> seen;
    // Records what the builder of each wait message is given. For the first message no wait answer
    // exists yet, so the run must present the aok's sY in the place where a wait answer's sY would
    // be.
    engine().on("xuw", [&](const KELMARresponse& a) {
        seen.push_back(a.getXuwr() ? a.getXuwr()->getSY() : OptBytes());
        return ScriptedEngine::marked("xuw");
    });
    finishAfter(2);
    openExtendedUse("1.9");
    // Answers the first wait message; its bytes must reach the builder of the second one.
    sender->thenParts("<xuwr><sY>CQk=</sY></xuwr>");
    sender->thenParts("<xuwr/>");
    const auto result = start();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], OptBytes(Bytes{1, 2, 3}));
    EXPECT_EQ(seen[1], OptBytes(Bytes{9, 9}));
    EXPECT_EQ(waitMessages(), 2u);
    EXPECT_TRUE(io->has("displayUidWait"));
    // The engine's object is told of the end once, after the last cycle, and not once per wait
    // message.
    EXPECT_EQ(engine().objects().calls, (std::vector<std::string>{"replicaEnd"}));
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::OPEN_URL));
}

TEST_F(ExtendedUseTest, AnAnswerWithoutWaitAnswerGetsTheSameWaitMessageOnceMore) {
    installWaitInAok(0);
    openExtendedUse("1.9");
    // Neither of these two answers holds a wait answer. The first causes a repeat, the second ends
    // the wait, so a server that keeps giving foreign answers cannot hold the run in a loop even
    // though the waiting flag is still set.
    sender->thenParts("<unrelated/>");
    sender->thenParts("<unread/>");
    const auto result = start();
    EXPECT_EQ(waitMessages(), 2u);
    const auto sent = sender->sent();
    // The repeat must be the identical message, not one built anew from the foreign answer.
    EXPECT_EQ(sent[sent.size() - 1].xml, sent[sent.size() - 2].xml);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::OPEN_URL));
}

TEST_F(ExtendedUseTest, AnUnusualStatusReplyIsSentOnceAndEndsTheWait) {
    installWaitInAok(0);
    // Returning a request instead of nullptr makes the handler's own message the next one sent.
    // The waiting flag is never cleared here, so it is this reply that has to stop the wait.
    engine().on("xuwr", [](const KELMARresponse&) { return ScriptedEngine::marked("xuwr"); });
    openExtendedUse("1.9");
    sender->thenParts("<xuwr/>");
    // Answers the status reply. Its content must not start another wait cycle, which the count of
    // one wait message confirms.
    sender->thenParts("<unread/>");
    start();
    EXPECT_EQ(waitMessages(), 1u);
    EXPECT_TRUE(contains(sender->sent().back().xml, "<version>xuwr</version>"));
}

TEST_F(ExtendedUseTest, AnErrorDuringTheWaitEndsTheRunThroughTheErrorEnd) {
    installWaitInAok(0);
    openExtendedUse("1.9");
    // Arrives as the answer to the first wait message, in place of a wait answer.
    sender->thenParts(vux("LI"));
    // Set to a success value first, so the error status found after the run must have come from
    // the server's error.
    engine().setStatusVorn(RetCode::VORN_RC_OK);
    const auto result = start();
    // The error end has to clear the flag in the shared record; no handler in this test does so.
    EXPECT_FALSE(wait->isWaitingRequest());
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VUX_RC_LI);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::ERROR_PROCESSOR_CONTROL));
    // The error end is an end of the extended use too: a link of it ends as
    // a failure (with the error's status), and nothing else runs.
    EXPECT_EQ(engine().objects().calls, (std::vector<std::string>{"replicaEnd"}));
}

TEST_F(ExtendedUseTest, WithoutAWaitRecordTheRunEndsAtTheAokAndWithAnIdleOneNoWaitIsSent) {
    openExtendedUse("1.9");
    start();
    // With no record installed, even the closing replicaEnd call is left out.
    EXPECT_TRUE(engine().objects().calls.empty());
    EXPECT_EQ(waitMessages(), 0u);

    RunBench idle(scope);
    auto record = std::make_shared<VornCoreWaitControlRecord>();
    // Here the record is in place before the run starts, and with its waiting flag untouched. Its
    // mere presence brings the replicaEnd call, while the three sends are just the opening
    // exchanges.
    idle.engine().setWaitingControl(record);
    idle.sender->thenParts(version("1.9") + "<xu1/>");
    idle.sender->thenParts("<xu2/>");
    idle.sender->thenParts(aokWith("CC_OUR"));
    idle.start();
    EXPECT_EQ(idle.engine().objects().calls, (std::vector<std::string>{"replicaEnd"}));
    EXPECT_EQ(idle.sender->count(), 3u);
}

TEST_F(ExtendedUseTest, AMeetingRoomMessageIsShownOnlyForTheManagementObject) {
    installWaitInAok(0, false);
    // Set after installing, which works because the handler hands over this same object. The
    // message is shown although the record is not waiting, and it comes before the end notice.
    wait->setDisplayRequest(true);
    openExtendedUse("1.9");
    start();
    EXPECT_EQ(engine().objects().calls, (std::vector<std::string>{"displayMeetingRoomUserMessage", "replicaEnd"}));

    RunBench other(scope);
    auto record = std::make_shared<VornCoreWaitControlRecord>();
    record->setDisplayRequest(true);
    // The same display request under another object type is refused: the run sends one error
    // report and ends in the error action.
    other.engine().oType = EOPTypeName::EOP_TYPE_2_TEMPLATE;
    other.engine().setWaitingControl(record);
    other.sender->thenParts(version("1.9") + "<xu1/>");
    other.sender->thenParts("<xu2/>");
    other.sender->thenParts(aokWith("CC_OUR"));
    // Keeps the sender supplied once the script is used up, so the error report gets an answer as
    // well.
    other.sender->always(answer(errorPart()));
    const auto result = other.start();
    EXPECT_EQ(other.sender->errorReports(), 1u);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::ERROR_PROCESSOR_CONTROL));
}

TEST_F(ExtendedUseTest, ACommandOtherThanXwIsUnsupported) {
    installWaitInAok(0);
    // Overrides the command that installWaitInAok() has set. The refusal comes before anything is
    // sent for the wait, so there is an error report but no wait message.
    wait->setCommand(WaitMessage::WAIT_MESSAGE_UNKNOWN);
    openExtendedUse("1.9");
    sender->always(answer(errorPart()));
    const auto result = start();
    EXPECT_EQ(waitMessages(), 0u);
    EXPECT_EQ(sender->errorReports(), 1u);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::ERROR_PROCESSOR_CONTROL));
}

TEST_F(ExtendedUseTest, TheReplicaNoticeIsGivenOnlyUpToIndexFour) {
    // The two versions sit on either side of the limit: 1.4 still gives the notice, 1.5 no longer
    // does. All else in the loop is the same for both.
    for (const auto& [v, notice] : {std::pair{"1.4", true}, std::pair{"1.5", false}}) {
        SCOPED_TRACE(v);
        RunBench run(scope);
        auto record = std::make_shared<VornCoreWaitControlRecord>();
        record->setWaitingRequest(true);
        record->setCommand(WaitMessage::WAIT_MESSAGE_XW);
        record->setPersonalObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        record->setPersonalObjectMethod(VornObjectMethod::VOM_CONFIRM_REPLICA);
        run.engine().setWaitingControl(record);
        run.engine().on("xuwr", [&](const KELMARresponse&) -> VornCoreRunEngine::Request {
            record->setWaitingRequest(false);
            return nullptr;
        });
        run.sender->thenParts(version(v) + "<xu1/>");
        run.sender->thenParts("<xu2/>");
        run.sender->thenParts(aokWith("OK"));
        run.sender->thenParts("<xuwr/>");
        run.start();
        EXPECT_EQ(run.io->has("confirmReplica START_SECONDARY_VORN"), notice);
    }
}

TEST_F(ExtendedUseTest, IdentityOperationsInsideExtendedUse) {
    // Each row is one conversation: which answers the server gives, which handlers must then run
    // and in which order. An identity operation may come before the object step or after it, and
    // the version decides whether the run then starts again from xu1.
    struct Case {
        const char* name;
        const char* version;
        std::vector<std::string> answers;  // after the opening xu1
        // Expected handler names in order. A second xu1 means the use was reopened after the
        // identity operation; the change at 1.5 goes straight on to xu2 instead, and the init at
        // 1.8 that shares an answer with the aok is passed over.
        std::vector<std::string> handlers;
        // Expected binding flags, one for each xu2 in the handlers column. A change at 1.6 gives
        // false where the plain use gives true, and rows that never reach xu2 expect an empty
        // list.
        std::vector<bool> bindings;
    } cases[] = {
        {"plain", "1.9", {"<xu2/>", aokWith("OK")}, {"xu1", "xu2", "aok"}, {true}},
        {"direct init first", "1.9", {"<ii1/>", "<ii2/>", "<done/>", "<xu2/>", aokWith("OK")},
         {"xu1", "ii1", "ii2", "xu1", "xu2", "aok"}, {true}},
        {"change first at 6", "1.6", {"<ic1/>", "<ic2/>", "<ic3/>", "<done/>", "<xu2/>", aokWith("OK")},
         {"xu1", "ic1", "ic2", "ic3", "xu1", "xu2", "aok"}, {false}},
        {"change first at 5", "1.5", {"<ic1/>", "<ic2/>", "<ic3/>", "<xu2/>", aokWith("OK")},
         {"xu1", "ic1", "ic2", "ic3", "xu2", "aok"}, {true}},
        {"rechange first at 6", "1.6", {"<rc1/>", "<ic2/>", "<ic3/>", "<done/>", "<xu2/>", aokWith("OK")},
         {"xu1", "rc1", "ic2", "ic3", "xu1", "xu2", "aok"}, {false}},
        {"init after the object step at 10", "1.9",
         {"<xu2/>", "<ii1/>", "<ii2/>", "<done/>", "<xu2/>", aokWith("OK")},
         {"xu1", "xu2", "ii1", "ii2", "xu1", "xu2", "aok"}, {true, true}},
        {"init after the object step at 8", "1.8", {"<xu2/>", "<ii1/>" + aokWith("OK")}, {"xu1", "xu2", "aok"}, {true}},
        {"erase at 6", "1.6", {"<ie1/>", "<ie2/>", aokWith("OK")}, {"xu1", "ie1", "ie2", "aok"}, {}},
        {"no xu2", "1.9", {"<nothing/>"}, {"xu1"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunBench run(scope);
        run.sender->thenParts(version(c.version) + "<xu1/>");
        for (const auto& a : c.answers) run.sender->thenParts(a);
        // Answers anything sent beyond the script, such as the error report in the row where the
        // expected xu2 never comes.
        run.sender->always(answer(errorPart()));
        run.start();
        EXPECT_EQ(run.handled(), c.handlers);
        EXPECT_EQ(run.engine().bindingFlags, c.bindings);
    }
}

TEST_F(ExtendedUseTest, AnEnforcedHomeServerEndsTheRunRightAfterTheDirectInit) {
    engine().localFactors().homeUrl = "https://home.test/";
    // The flag is raised while ii2 is handled, in the middle of the run. Without it the same
    // answers would lead on to a second xu1, as in the table of identity operations.
    engine().on("ii2", [this](const KELMARresponse&) {
        core().setEnforcedHomeVux(true);
        return ScriptedEngine::marked("ii2");
    });
    sender->thenParts(version("1.9") + "<xu1/>");
    sender->thenParts("<ii1/>");
    sender->thenParts("<ii2/>");
    sender->thenParts("<done/>");
    const auto result = start();
    EXPECT_EQ(handled(), (std::vector<std::string>{"xu1", "ii1", "ii2"}));
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::OPEN_INTERNAL_BROWSER));
}

// ---------------------------------------------------------------- bounds

TEST_F(ExtendedUseTest, EndlessBindingKeyWaitsEndAtTheDeadlineAsATransportFailure) {
    // A static setting, so it has to be in place before start(). The ten pauses add up to 1000 ms,
    // which makes 100 ms for each binding-key wait.
    VornCore::setRunDeadlineMillis(1000);
    sender->thenParts(version("1.9") + vux("WBK"));
    sender->always(answer(vux("WBK")));
    const auto result = start();
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::NOTHING_TO_DO));
    EXPECT_TRUE(io->has("displayEmergencyWarning NETWORK_ERROR"));
    // Running out of time counts as a lost connection, so the user is warned but no report goes to
    // the server.
    EXPECT_EQ(sender->errorReports(), 0u);
    // The opening request and nine repeats: the tenth pause reaches the deadline.
    EXPECT_EQ(sender->count(), 10u);
    EXPECT_EQ(scope.sleeper->total(), 1000);
}

TEST_F(ExtendedUseTest, EndlessWaitingEndsAtTheDeadline) {
    VornCore::setRunDeadlineMillis(10000);
    installWaitInAok(2000);
    // Version 1.9 reads the delay as milliseconds. Each pause comes before its message: four
    // pauses of 2000 ms allow four messages, and the fifth reaches 10000 ms before a fifth message
    // can go out.
    openExtendedUse("1.9");
    sender->always(answer("<xuwr/>"));
    const auto result = start();
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::NOTHING_TO_DO));
    EXPECT_TRUE(io->has("displayEmergencyWarning NETWORK_ERROR"));
    EXPECT_EQ(waitMessages(), 4u);  // the fifth pause reaches the deadline
    EXPECT_EQ(scope.sleeper->total(), 10000);
    EXPECT_EQ(sender->errorReports(), 0u);
}

TEST_F(ExtendedUseTest, TheLargestDelayInSecondsDoesNotOverflowAndStopsAtTheDeadline) {
    // The largest 32-bit value, read as seconds under version 1.6, is 2147483647000 ms and needs
    // 64-bit arithmetic. The pause is cut off at the default deadline, before the first wait
    // message.
    installWaitInAok(2147483647);
    openExtendedUse("1.6");
    const auto result = start();
    EXPECT_EQ(scope.sleeper->total(), VornCore::DEFAULT_RUN_DEADLINE_MILLIS);
    EXPECT_EQ(waitMessages(), 0u);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::NOTHING_TO_DO));
}

TEST_F(ExtendedUseTest, ACancelEndsTheRunAtItsNextWaitAndNothingMoreIsSent) {
    installWaitInAok(500);
    openExtendedUse("1.9");
    sender->always(answer("<xuwr/>"));
    sender->onSend([this](std::size_t n) {
        // Three sends open the use, and the fourth and fifth are wait messages. The cancel falls
        // within the fifth, and the next pause notices it, so a sixth is never sent.
        if (n == 5) core().cancel();
    });
    const auto result = start();
    EXPECT_TRUE(core().isCancelled());
    EXPECT_EQ(sender->count(), 5u);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::NOTHING_TO_DO));
    // A cancel broke no connection: the run ends without that warning.
    EXPECT_FALSE(io->has("displayEmergencyWarning NETWORK_ERROR"));
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_NAU);
}

TEST_F(ExtendedUseTest, ACancelledRunSendsNoErrorReport) {
    engine().on("iu2", [this](const KELMARresponse&) -> VornCoreRunEngine::Request {
        core().cancel();
        // Raises an error right after the cancel. An unsupported feature normally leads to an
        // error report, but here the count stays at the two regular messages while the final
        // action still shows the error.
        unsupported();
    });
    sender->thenParts(version("1.9") + "<iu1/>");
    sender->thenParts("<iu2/>");
    const auto result = start();
    EXPECT_EQ(sender->count(), 2u);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<FinalActType>(FinalActType::ERROR_PROCESSOR_CONTROL));
}

// Calls waitingError() directly, without a run. It sends a wait message of its own and insists
// that the reply is an error: the first scripted reply is one and passes, the second is an
// ordinary wait answer and is refused.
TEST_F(ExtendedUseTest, WaitingErrorNeedsAnErrorAnswer) {
    sender->thenParts(errorPart());
    sender->thenParts("<xuwr/>");
    core().waitingError(*answer("<xuwr/>"));
    EXPECT_EQ(engine().handled, (std::vector<std::string>{"xuw"}));
    expectUnsupported([this] { core().waitingError(*answer("<xuwr/>")); });
}

}  // namespace
}  // namespace vorn
