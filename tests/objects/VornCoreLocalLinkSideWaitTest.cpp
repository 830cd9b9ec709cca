#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LocalLinkFixture.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/VornCoreMath.h"
#include "crypto/ProtocolLabels.h"
#include "platform/run/RecordingSleeper.h"

namespace vorn::test {
namespace {

using namespace shorthand;
using Msg = VornCoreMessageCode;

// A sleeper that records each pause and, when asked, raises the run's
// interrupt inside the n-th pause (a cancel arriving while the link waits).
class InterruptingSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t millis) override { pauses.push_back(millis); }
    bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) override {
        ++calls;
        if (interrupt.isRaised()) {
            return true;  // ends at once
        }
        pauses.push_back(millis);
        if (calls == raiseAt) {
            interrupt.raise();
        }
        return interrupt.isRaised();
    }
    std::vector<std::int64_t> pauses;
    int calls = 0;
    int raiseAt = -1;
};

class LocalLinkWaitTest : public LocalLinkFixture {
protected:
    LocalLinkWaitTest() : sleeper_(std::make_shared<InterruptingSleeper>()) { VornCoreMath::sleeper.set(sleeper_); }
    ~LocalLinkWaitTest() override { VornCoreMath::sleeper.set(nullptr); }

    void again() {
        fresh();
        identity_ = runIdentity("sp.source");
        identity("sp.other", std::string(kB));
        sleeper_->pauses.clear();
        sleeper_->calls = 0;
        sleeper_->raiseAt = -1;
    }
    // The link in `state` with `action`, a wait record installed, the answer `records`.
    void at(State state, VornObjectParameter action, std::vector<Param> answerParams = {}) {
        link().setState(state);
        link().setAction(action);
        auto wait = std::make_shared<VornCoreWaitControlRecord>();
        wait->setWaitingRequest(true);
        wait->setDelay(0);
        engine().setWaitingControl(wait);
        answer({paramsOf(answerParams)});
    }
    std::vector<std::string> replyLines() { return engine().outputs().empty() ? std::vector<std::string>{} : dump(reply()); }

    std::shared_ptr<InterruptingSleeper> sleeper_;
};

// ---------------------------------------------------------------- the dispatcher

TEST_F(LocalLinkWaitTest, TheDispatcherRunsTheStepOfTheStateAndDirection) {
    struct Row {
        const char* name;
        State state;
        ObjParam action;
        std::vector<Param> answer;
        // none: the unsupported-feature error
        std::optional<State> after;
        bool rfSync = false;
    };
    const std::vector<Row> rows = {
        {"unknown", State::OIS_UNKNOWN, ObjParam::VOMP_PRIMARY_REPLICA, {}, std::nullopt},
        {"finished", State::OIS_FINISHED, ObjParam::VOMP_PRIMARY_REPLICA, {}, std::nullopt},
        {"anti-attack", State::OIS_DO_ANTI_ATTACK, ObjParam::VOMP_PRIMARY_REPLICA, {}, std::nullopt},
        {"factor wait", State::OIS_WAIT_FOR_LOCAL_FACTOR_VERIFICATION, ObjParam::VOMP_PRIMARY_REPLICA, {}, std::nullopt},
        {"confirmation, secondary", State::OIS_DO_MEETING_ROOM_COMFIRMATION, ObjParam::VOMP_SECONDARY_RECOVERY, {},
         State::OIS_DO_MEETING_ROOM_COMFIRMATION},
        {"confirmation, other", State::OIS_DO_MEETING_ROOM_COMFIRMATION, ObjParam::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA, {},
         std::nullopt},
        {"confirmation, primary", State::OIS_DO_MEETING_ROOM_COMFIRMATION, ObjParam::VOMP_PRIMARY_REPLICA,
         {{ObjParam::VOMP_R_STATUS, "NAU"}}, State::OIS_FINISHED},
        {"confirmed, secondary", State::OIS_MEETING_ROOM_COMFIRMED, ObjParam::VOMP_SECONDARY_REPLICA, {}, std::nullopt},
        {"confirmed, other", State::OIS_MEETING_ROOM_COMFIRMED, ObjParam::VOMP_NONE, {}, State::OIS_MEETING_ROOM_COMFIRMED},
        {"confirmed, primary", State::OIS_MEETING_ROOM_COMFIRMED, ObjParam::VOMP_PRIMARY_RECOVERY, {{ObjParam::VOMP_R_STATUS, "LLF"}},
         State::OIS_FINISHED},
        {"verify, secondary", State::OIS_VERIFY_LOCAL_FACTOR, ObjParam::VOMP_SECONDARY_VERIFICATION, {}, std::nullopt},
        {"verify, other", State::OIS_VERIFY_LOCAL_FACTOR, ObjParam::VOMP_UNKNOWN, {}, State::OIS_VERIFY_LOCAL_FACTOR},
        {"verify, primary", State::OIS_VERIFY_LOCAL_FACTOR, ObjParam::VOMP_PRIMARY_VERIFICATION, {{ObjParam::VOMP_R_STATUS, "DR"}},
         State::OIS_FINISHED},
        {"result, secondary", State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, ObjParam::VOMP_SECONDARY_REPLICA, {},
         std::nullopt},
        {"result, primary replica", State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, ObjParam::VOMP_PRIMARY_REPLICA,
         {{ObjParam::VOMP_R_STATUS, "NAU"}}, State::OIS_FINISHED, true},
        {"result, primary verification", State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT,
         ObjParam::VOMP_PRIMARY_VERIFICATION, {{ObjParam::VOMP_R_STATUS, "NAU"}}, State::OIS_FINISHED, false},
        {"objects, primary", State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, ObjParam::VOMP_PRIMARY_REPLICA, {}, std::nullopt},
        {"objects, secondary replica", State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, ObjParam::VOMP_SECONDARY_REPLICA,
         {{ObjParam::VOMP_R_STATUS, "NAP"}}, State::OIS_FINISHED, true},
        {"objects, other", State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, ObjParam::VOMP_NONE, {},
         State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION},
        {"ack, primary", State::OIS_WAIT_FOR_REPLICA_FACTOR_ACK, ObjParam::VOMP_PRIMARY_VERIFICATION, {}, std::nullopt},
        {"ack, secondary", State::OIS_WAIT_FOR_REPLICA_FACTOR_ACK, ObjParam::VOMP_SECONDARY_REPLICA,
         {{ObjParam::VOMP_R_STATUS, "MET"}}, State::OIS_FINISHED},
        {"finish", State::OIS_DO_FINISH, ObjParam::VOMP_PRIMARY_REPLICA, {}, State::OIS_FINISHED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        again();
        // Version 5: the cycle runs, the server maps are not synchronised.
        run->outVersion = 5;
        at(row.state, row.action, row.answer);
        if (!row.after) {
            expectRefusedBeforeAnything([&] { xuwr(); });
            EXPECT_EQ(link().getState(), row.state);
            continue;
        }
        xuwr();
        EXPECT_EQ(link().getState(), *row.after);
        EXPECT_EQ(engine().replicaRfSync, row.rfSync);
        if (*row.after == State::OIS_FINISHED) {
            EXPECT_FALSE(waiting());
        }
    }
}

TEST_F(LocalLinkWaitTest, OldServersGetNoCycleAtAll) {
    run->outVersion = 4;
    run->secondaryOutVersion = 4;
    at(State::OIS_UNKNOWN, ObjParam::VOMP_PRIMARY_REPLICA, {{ObjParam::VOMP_AUTOMATIC_REPLICA_DIRECTION, "nonsense"}});
    xuwr();
    EXPECT_EQ(link().getState(), State::OIS_UNKNOWN);
    EXPECT_TRUE(engine().outputs().empty());
}

TEST_F(LocalLinkWaitTest, AnInitCycleRunsTheSecondStepOfTheCurrentMethod) {
    at(State::OIS_INIT, ObjParam::VOMP_PRIMARY_REPLICA, {{ObjParam::VOMP_R_CONFIRMATION_ICON, std::nullopt, std::nullopt, Bytes{4}}});
    run->outVersion = 5;
    engine().setoMethod(ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY);
    xuwr();
    EXPECT_EQ(link().getState(), State::OIS_WAIT_FOR_SECONDARY_VORN_START);
    EXPECT_EQ(link().getConfirmationIcon(), OptBytes(Bytes{4}));

    again();
    run->outVersion = 5;
    at(State::OIS_INIT, ObjParam::VOMP_PRIMARY_REPLICA);
    engine().setoMethod(ObjMethod::VOM_READ);
    expectRefusedBeforeAnything([&] { xuwr(); });
}

// ---------------------------------------------------------------- the first wait step

TEST_F(LocalLinkWaitTest, TheSecondInstallationMustProveTheLinkSecret) {
    struct Row {
        const char* name;
        std::optional<bool> successorRight;  // none: no successor value
        std::optional<bool> verdict;         // none: no verdict
        State state;
        RetCode status;
    };
    const std::vector<Row> rows = {
        {"proof, no successor", std::nullopt, true, State::OIS_DO_SHARED_SECRET_SYNC, RetCode::VORN_RC_OK},
        {"proof, right successor", true, true, State::OIS_DO_SHARED_SECRET_SYNC, RetCode::VORN_RC_OK},
        {"wrong successor", false, true, State::OIS_DO_FINISH, RetCode::VORN_RC_ICF},
        {"wrong successor, no verdict", false, std::nullopt, State::OIS_DO_FINISH, RetCode::VORN_RC_ICF},
        {"right successor, no verdict", true, std::nullopt, State::OIS_DO_FINISH, RetCode::VUX_RC_ADM},
        {"right successor, refused", true, false, State::OIS_DO_FINISH, RetCode::VUX_RC_MAD},
        // A stranger without a successor value gets no further either.
        {"no successor, refused", std::nullopt, false, State::OIS_DO_FINISH, RetCode::VUX_RC_MAD},
        {"no successor, no verdict", std::nullopt, std::nullopt, State::OIS_DO_FINISH, RetCode::VUX_RC_ADM},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        again();
        startPrimaryLink();
        const Bytes valueK = *link().copyValueK();
        Bytes successor = sha("SHA256", valueK);
        if (row.successorRight == std::optional<bool>(false)) {
            successor[0] ^= 1;
        }
        std::vector<Param> reply{{ObjParam::VOMP_R_STATUS, "OK"}};
        if (row.successorRight) {
            reply.push_back({ObjParam::VOMP_VSP_SUCCESSOR_K, std::nullopt, std::nullopt, successor});
        }
        answer({paramsOf(reply)});
        if (row.verdict) {
            engine().verdicts["VPO/LocalLinkK"] = *row.verdict;
        }
        xuwr();
        EXPECT_EQ(link().getState(), row.state);
        EXPECT_EQ(engine().getStatusVorn(), row.status);
        EXPECT_TRUE(waiting());
        EXPECT_EQ(workflow().localCommunicationsFinished, 1);
        if (row.state == State::OIS_DO_SHARED_SECRET_SYNC) {
            EXPECT_EQ(dump(this->reply()),
                      (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT",
                                                "VSP##ValuePK=" + hexOf(link().copyValuePK()), "Return_Status=OK",
                                                "VoPar##Method=VornLocalLink"}));
        } else {
            EXPECT_EQ(dump(this->reply()),
                      (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT",
                                                "Return_Status=" + std::string(row.status.getValue())}));
        }
    }
}

TEST_F(LocalLinkWaitTest, TheFirstWaitStepByTheServersStatus) {
    struct Row {
        std::optional<std::string> status;
        bool recall;
        State state;
        RetCode engineStatus;
        bool waitingAfter;
    };
    const std::vector<Row> rows = {
        {"NAP", false, State::OIS_FINISHED, RetCode::VORN_RC_UNKNOWN, false},
        {"MET", false, State::OIS_FINISHED, RetCode::VUX_RC_MET, false},
        {"URM", false, State::OIS_FINISHED, RetCode::VORN_RC_URM, false},
        {std::nullopt, false, State::OIS_WAIT_FOR_SECONDARY_VORN_START, RetCode::VORN_RC_UNKNOWN, true},
        {"UMR", false, State::OIS_WAIT_FOR_SECONDARY_VORN_START, RetCode::VORN_RC_UNKNOWN, true},
        {std::nullopt, true, State::OIS_DO_FINISH, RetCode::VORN_RC_NAU, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status.value_or("none") + (row.recall ? " recalled" : ""));
        again();
        startPrimaryLink();
        workflow().recall = row.recall;
        answer(row.status ? std::vector{paramsOf({{ObjParam::VOMP_R_STATUS, row.status}})}
                          : std::vector<std::shared_ptr<VornCoreActionRecord>>{});
        xuwr();
        EXPECT_EQ(link().getState(), row.state);
        EXPECT_EQ(engine().getStatusVorn(), row.engineStatus);
        EXPECT_EQ(waiting(), row.waitingAfter);
        if (row.recall) {
            EXPECT_EQ(link().getSyncStatus(), RetCode::VORN_RC_NAU);
            EXPECT_EQ(replyLines(), (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT", "Return_Status=NAU"}));
        }
    }
}

TEST_F(LocalLinkWaitTest, TheFirstWaitStepPausesTheServersDelay) {
    struct Row {
        std::int32_t delay;
        std::int32_t out;
        std::vector<std::int64_t> pauses;
    };
    const std::vector<Row> rows = {
        {3, 6, {3000}}, {3, 7, {3}}, {0, 6, {}}, {std::numeric_limits<std::int32_t>::min(), 6, {}}, {600, 6, {60'000}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.delay) + " at " + std::to_string(row.out));
        again();
        run->outVersion = row.out;
        startPrimaryLink();
        engine().getWaitingControl()->setDelay(row.delay);
        answer({});
        link().awaitSecondaryStart(engine(), false);
        EXPECT_EQ(sleeper_->pauses, row.pauses);
    }
}

TEST_F(LocalLinkWaitTest, AMovedLinkLeavesTheCodeDisplayAlone) {
    startPrimaryLink();
    answer({paramsOf({{ObjParam::VOMP_R_STATUS, "MET"}})});
    link().awaitSecondaryStart(engine(), true);
    EXPECT_EQ(workflow().localCommunicationsFinished, 0);
    EXPECT_EQ(link().getState(), State::OIS_FINISHED);
}

// ---------------------------------------------------------------- the shared secret

TEST_F(LocalLinkWaitTest, TheSharedSecretStepSettlesTheSecret) {
    struct Row {
        const char* name;
        ObjParam action;
        OptBytes own;         // the manager's secret
        OptBytes peer;        // the secret the other installation sends; none: "VornSecret##No"
        std::int64_t peerId;
        bool sendNothing;
        State state;
        RetCode status;
        OptBytes secretAfter;
    };
    const Bytes mine(32, 0x21);
    const Bytes theirs(32, 0x42);
    const std::vector<Row> rows = {
        {"secondary direction", ObjParam::VOMP_SECONDARY_REPLICA, mine, theirs, 7, false, State::OIS_CONFIRM_MEETING_ROOM,
         RetCode::VORN_RC_OK, mine},
        {"neither has one", ObjParam::VOMP_PRIMARY_REPLICA, std::nullopt, std::nullopt, 0, false,
         State::OIS_CONFIRM_MEETING_ROOM, RetCode::VORN_RC_OK, Bytes(32, 0x5A)},
        {"only the peer has one", ObjParam::VOMP_PRIMARY_REPLICA, std::nullopt, theirs, 7, false,
         State::OIS_CONFIRM_MEETING_ROOM, RetCode::VORN_RC_OK, theirs},
        {"both have the same", ObjParam::VOMP_PRIMARY_REPLICA, theirs, theirs, 0, false, State::OIS_CONFIRM_MEETING_ROOM,
         RetCode::VORN_RC_OK, theirs},
        {"different secrets", ObjParam::VOMP_PRIMARY_REPLICA, mine, theirs, 0, false, State::OIS_DO_FINISH, RetCode::VORN_RC_URM,
         mine},
        {"different ids", ObjParam::VOMP_PRIMARY_REPLICA, theirs, theirs, 9, false, State::OIS_DO_FINISH, RetCode::VORN_RC_URM,
         theirs},
        {"nothing sent", ObjParam::VOMP_PRIMARY_REPLICA, mine, std::nullopt, 0, true, State::OIS_DO_SHARED_SECRET_SYNC,
         RetCode::VORN_RC_OK, mine},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        again();
        startPrimaryLink();
        link().setState(State::OIS_DO_SHARED_SECRET_SYNC);
        link().setAction(row.action);
        factors().secret = row.own;
        factors().secretId = 0;
        std::vector<Param> sent{{ObjParam::VOMP_R_STATUS, "OK"}};
        if (!row.sendNothing) {
            if (row.peer) {
                const OptBytes key = link().getLinkSecondarySecret("HmacSHA256", "UTF-8");
                sent.push_back({ObjParam::VOMP_SYNC_LF_INTERNAL_KEY, std::nullopt, std::nullopt,
                                ScriptedLocalFactors::xorWith(row.peer, key)});
                sent.push_back({ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, std::to_string(row.peerId)});
            } else {
                sent.push_back({ObjParam::VO_PAR_VORN_NO_SECRET});
            }
        }
        answer({paramsOf(sent)});
        link().primaryLocalLinkSharedSecret(engine());
        EXPECT_EQ(link().getState(), row.state);
        EXPECT_EQ(engine().getStatusVorn(), row.status);
        EXPECT_EQ(factors().secret, row.secretAfter);
        EXPECT_TRUE(waiting());
        if (row.status == RetCode::VORN_RC_URM) {
            EXPECT_EQ(replyLines(), (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT", "Return_Status=URM"}));
        }
        if (std::string(row.name) == "only the peer has one") {
            EXPECT_EQ(factors().secretId, 7);
        }
    }
}

TEST_F(LocalLinkWaitTest, TheSharedSecretStepEndsOnAServerFailure) {
    startPrimaryLink();
    link().setState(State::OIS_DO_SHARED_SECRET_SYNC);
    link().setConfirmationIcon(Bytes{3});
    answer({paramsOf({{ObjParam::VOMP_R_STATUS, "UMR"}})});
    link().primaryLocalLinkSharedSecret(engine());
    EXPECT_EQ(link().getState(), State::OIS_FINISHED);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VUX_RC_UMR);
    EXPECT_FALSE(waiting());
    ASSERT_EQ(workflow().replicaDialogs.size(), 1u);
    EXPECT_EQ(workflow().replicaDialogs[0].code, Msg::FINISH_CONFIRMATION);
    EXPECT_EQ(workflow().replicaDialogs[0].shown, OptBytes(Bytes{3}));
}

TEST_F(LocalLinkWaitTest, ARedirectionWithoutAHomeIsAnError) {
    startPrimaryLink();
    link().setState(State::OIS_DO_SHARED_SECRET_SYNC);
    link().setSecondaryRound([](VornCoreLocalLinkSide&, const std::string&, bool, bool, VornCoreEnginePort&) {
        ADD_FAILURE() << "nothing is polled";
        return false;
    });
    answer({paramsOf({{ObjParam::VOMP_R_STATUS, "RHM"}})});
    xuwr();
    EXPECT_EQ(link().getState(), State::OIS_FINISHED);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_ERR);
    EXPECT_NE(link().getLinkStatus(), RetCode::VORN_RC_RHM);
    EXPECT_TRUE(sleeper_->pauses.empty());
}

// ---------------------------------------------------------------- the replica-home polling

class ReplicaHomePollingTest : public LocalLinkWaitTest {
protected:
    static constexpr const char* kReplicaHome = "https://replica-home.example/VUX/services/R3";

    // A redirected link whose polls answer `answers` in turn (the last one stays).
    void redirected(std::vector<RetCode> answers) {
        again();
        identity("sp.rhome", std::string(kReplicaHome));
        startPrimaryLink();
        link().setState(State::OIS_DO_SHARED_SECRET_SYNC);
        answers_ = std::deque<RetCode>(answers.begin(), answers.end());
        polls.clear();
        link().setSecondaryRound([this](VornCoreLocalLinkSide& l, const std::string& url, bool createCore, bool,
                                        VornCoreEnginePort&) {
            polls.push_back(url + (createCore ? " new" : " kept"));
            l.setLinkStatus(answers_.front());
            if (answers_.size() > 1) {
                answers_.pop_front();
            }
            return false;
        });
        answer({paramsOf({{ObjParam::VOMP_R_STATUS, "RHM"},
                          {ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID, "sp.rhome", kReplicaHome},
                          {ObjParam::VOMP_SECONDARY_REPLICA}})});
        xuwr();
    }

    std::vector<std::string> polls;
    std::deque<RetCode> answers_;
};

TEST_F(ReplicaHomePollingTest, ARoomNeverEnteredTimesOutAfterElevenPolls) {
    redirected({RetCode::VUX_RC_UMR});
    ASSERT_EQ(polls.size(), 11u);
    EXPECT_EQ(polls.front(), std::string(kReplicaHome) + " new");
    EXPECT_EQ(polls.back(), std::string(kReplicaHome) + " kept");
    EXPECT_EQ(sleeper_->pauses, std::vector<std::int64_t>(11, 1000));
    EXPECT_EQ(link().getLinkStatus(), RetCode::VUX_RC_MET);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VUX_RC_MET);
    EXPECT_EQ(replyLines(), (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT", "Return_Status=MET"}));
    EXPECT_EQ(link().getState(), State::OIS_DO_FINISH);
    EXPECT_TRUE(waiting());
    // The redirection moved the home and the direction.
    EXPECT_EQ(link().getAction(), ObjParam::VOMP_SECONDARY_REPLICA);
    EXPECT_EQ(factors().homeSpid, chars("sp.rhome"));
    EXPECT_EQ(link().getReplicaHomeVuxUrl(), std::optional<std::string>(kReplicaHome));
}

TEST_F(ReplicaHomePollingTest, PollingStopsAtTheFirstOtherAnswer) {
    struct Row {
        const char* name;
        std::vector<RetCode> answers;
        std::size_t polls;
        RetCode status;
        const char* sent;
    };
    const std::vector<Row> rows = {
        {"entered at once", {RetCode::VORN_RC_COR}, 1, RetCode::VORN_RC_OK, "OK"},
        {"UMR then RLI", {RetCode::VUX_RC_UMR, RetCode::VUX_RC_UMR, RetCode::VUX_RC_UMR, RetCode::VORN_RC_RLI}, 4, RetCode::VORN_RC_OK, "OK"},
        {"CMR then a failure", {RetCode::VUX_RC_CMR, RetCode::VORN_RC_URM}, 2, RetCode::VORN_RC_URM, "URM"},
        // A home link that ended without an outcome of its own failed: never an unknown status, which the run sends as "OK".
        {"UMR then no outcome", {RetCode::VUX_RC_UMR, RetCode::VORN_RC_UNKNOWN}, 2, RetCode::VORN_RC_ERR, "ERR"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        redirected(row.answers);
        EXPECT_EQ(polls.size(), row.polls);
        EXPECT_EQ(engine().getStatusVorn(), row.status);
        EXPECT_EQ(replyLines(), (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT",
                                                          std::string("Return_Status=") + row.sent}));
        EXPECT_EQ(link().getState(), State::OIS_DO_FINISH);
    }
}

TEST_F(ReplicaHomePollingTest, ALateAnswerOnTheLastPollIsNotATimeOut) {
    std::vector<RetCode> answers{RetCode::VUX_RC_CMR};
    answers.insert(answers.end(), 9, RetCode::VUX_RC_UMR);
    answers.push_back(RetCode::VORN_RC_OK);
    redirected(answers);
    EXPECT_EQ(polls.size(), 11u);
    EXPECT_EQ(link().getLinkStatus(), RetCode::VORN_RC_OK);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);
    EXPECT_EQ(replyLines(), (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT", "Return_Status=OK"}));
}

TEST_F(ReplicaHomePollingTest, AnInterruptedPauseEndsAtOnceAndStaysMarked) {
    again();
    identity("sp.rhome", std::string(kReplicaHome));
    startPrimaryLink();
    link().setState(State::OIS_DO_SHARED_SECRET_SYNC);
    // The cancel arrives inside the third pause: that pause and every later one end at once.
    sleeper_->raiseAt = 3;
    std::size_t count = 0;
    link().setSecondaryRound([&](VornCoreLocalLinkSide& l, const std::string&, bool, bool, VornCoreEnginePort&) {
        ++count;
        l.setLinkStatus(RetCode::VUX_RC_UMR);
        return false;
    });
    answer({paramsOf({{ObjParam::VOMP_R_STATUS, "RHM"}, {ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID, "sp.rhome", kReplicaHome}})});
    xuwr();
    EXPECT_EQ(count, 11u);
    // Only the first three pauses slept; the polling went on without waiting.
    EXPECT_EQ(sleeper_->pauses, (std::vector<std::int64_t>{1000, 1000, 1000}));
    EXPECT_TRUE(link().isInterrupted());
    EXPECT_TRUE(run->interrupt.isRaised());
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VUX_RC_MET);
}

}  // namespace
}  // namespace vorn::test
