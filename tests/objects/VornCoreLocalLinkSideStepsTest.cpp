#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LocalLinkFixture.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"

namespace vorn::test {
namespace {

using namespace shorthand;
using Msg = VornCoreMessageCode;

class LocalLinkStepsTest : public LocalLinkFixture {
protected:
    void again() {
        fresh();
        identity_ = runIdentity("sp.source");
        identity("sp.other", std::string(kB));
        factors().replicaVerify1.reset();
        factors().replicaVerify2.reset();
        factors().rfAck = false;
        factors().rfSync = false;
        factors().rfRecords = 0;
        factors().updateStatus.reset();
    }
    void at(State state, VornObjectParameter action, std::vector<Param> answerParams = {}, bool waitingBefore = true) {
        link().setState(state);
        link().setAction(action);
        auto wait = std::make_shared<VornCoreWaitControlRecord>();
        wait->setWaitingRequest(waitingBefore);
        wait->setDelay(0);
        engine().setWaitingControl(wait);
        answer({paramsOf(answerParams)});
    }
    std::vector<std::string> lines() { return engine().outputs().empty() ? std::vector<std::string>{} : dump(reply()); }
    bool shown(Msg code) const {
        for (const auto& dialog : world.workflow->replicaDialogs) {
            if (dialog.code == code) {
                return true;
            }
        }
        return false;
    }
    // A management object with off-line settings beside another object, as a replica source has.
    void withObjects() {
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        profile->setOffLineOTPdigitsNumber(8);
        me().addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), profile);
        auto other = std::make_shared<VornCoreExtObjectProfile>();
        other->setExtObjectType(EOPTypeName(ObjType::EOP_TYPE_2_TEMPLATE));
        me().addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), other);
    }
};

const std::string kType = "VoPar##ObjectType=KELMAR###VORN-MGMT";

// ---------------------------------------------------------------- step 3 and the end

TEST_F(LocalLinkStepsTest, StepThreeByTheServersAnswer) {
    struct Row {
        const char* name;
        std::vector<Param> answer;
        OptBytes icon;
        ObjParam actionAfter;
        State stateAfter;
        std::vector<std::string> sent;
        bool waitingAfter;
    };
    const std::vector<Row> rows = {
        {"empty", {}, std::nullopt, ObjParam::VOMP_PRIMARY_REPLICA, State::OIS_CONFIRM_MEETING_ROOM, {}, true},
        {"secondary replica, no icon", {{ObjParam::VOMP_SECONDARY_REPLICA}}, std::nullopt, ObjParam::VOMP_SECONDARY_REPLICA,
         State::OIS_CONFIRM_MEETING_ROOM, {}, false},
        {"secondary replica with icon", {{ObjParam::VOMP_SECONDARY_REPLICA}}, Bytes{5}, ObjParam::VOMP_SECONDARY_REPLICA,
         State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, {kType, "Return_Status=MRR"}, true},
        {"primary replica then verification", {{ObjParam::VOMP_PRIMARY_REPLICA}, {ObjParam::VOMP_PRIMARY_VERIFICATION}},
         std::nullopt, ObjParam::VOMP_PRIMARY_VERIFICATION, State::OIS_DO_MEETING_ROOM_COMFIRMATION, {}, true},
        {"primary recovery", {{ObjParam::VOMP_PRIMARY_RECOVERY}}, std::nullopt, ObjParam::VOMP_PRIMARY_RECOVERY,
         State::OIS_DO_MEETING_ROOM_COMFIRMATION, {}, true},
        {"nothing to do", {{ObjParam::VOMP_PRIMARY_REPLICA}, {ObjParam::VOMP_R_STATUS, "NTD"}}, std::nullopt,
         ObjParam::VOMP_PRIMARY_REPLICA, State::OIS_DO_MEETING_ROOM_COMFIRMATION, {"Return_Status=WFC"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        again();
        at(State::OIS_CONFIRM_MEETING_ROOM, ObjParam::VOMP_PRIMARY_REPLICA, row.answer, false);
        link().setConfirmationIcon(row.icon);
        link().settleLinkDirection(me(), engine());
        EXPECT_EQ(link().getAction(), row.actionAfter);
        EXPECT_EQ(link().getState(), row.stateAfter);
        EXPECT_EQ(lines(), row.sent);
        EXPECT_EQ(waiting(), row.waitingAfter);
        EXPECT_EQ(link().isPrepareConfirmationShown(), row.icon.has_value());
    }
}

TEST_F(LocalLinkStepsTest, StepThreeVerifiesNoFactorWithoutAVerificationRecord) {
    at(State::OIS_CONFIRM_MEETING_ROOM, ObjParam::VOMP_PRIMARY_REPLICA,
       {{ObjParam::VOMP_SECONDARY_VERIFICATION}, {ObjParam::VOMP_USE_PRIMARY_PERSONAL_FACTOR}});
    link().settleLinkDirection(me(), engine());
    EXPECT_TRUE(link().isUsePrimaryPersonalFactor());
    EXPECT_TRUE(mgmt().isUsePf());
    EXPECT_FALSE(logged("verifyLocalFactor PF sp.source"));
    EXPECT_EQ(link().getAction(), ObjParam::VOMP_SECONDARY_VERIFICATION);
    EXPECT_TRUE(waiting());
}

TEST_F(LocalLinkStepsTest, TheEndStepFinishesOnlyADoFinishLink) {
    at(State::OIS_MEETING_ROOM_COMFIRMED, ObjParam::VOMP_PRIMARY_REPLICA);
    expectRefusedBeforeAnything([&] { link().primaryLocalLinkEnd(engine()); });
    EXPECT_TRUE(waiting());
    link().setState(State::OIS_DO_FINISH);
    link().primaryLocalLinkEnd(engine());
    EXPECT_FALSE(waiting());
    EXPECT_EQ(link().getState(), State::OIS_FINISHED);
}

// ---------------------------------------------------------------- verification across the link

TEST_F(LocalLinkStepsTest, TheFirstVerificationOutcomesOfAReplicaLink) {
    struct Row {
        std::optional<RetCode> outcome;  // none: the replica step answers UNKNOWN
        std::int32_t out;
        std::vector<std::string> sent;  // none with an error
        State state;
        RetCode engineStatus;
        bool synchronised;
        bool error = false;
    };
    const std::vector<Row> rows = {
        {RetCode::VORN_RC_DLV, 10, {kType, "Return_Status=DLV"}, State::OIS_VERIFY_LOCAL_FACTOR, RetCode::VORN_RC_DLV, false},
        {RetCode::VORN_RC_LLF, 10, {kType, "Return_Status=BLR", "Prof_LfStatus=LLF"}, State::OIS_MEETING_ROOM_COMFIRMED,
         RetCode::VORN_RC_UNKNOWN, false},
        {RetCode::VORN_RC_ULF, 10, {kType, "Return_Status=AU"}, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT,
         RetCode::VORN_RC_UNKNOWN, true},
        {RetCode::VORN_RC_NAU, 10, {kType, "Return_Status=NAU"}, State::OIS_MEETING_ROOM_COMFIRMED, RetCode::VORN_RC_NAU, false},
        {RetCode::VORN_RC_KO, 10, {kType, "Return_Status=BLR", "Prof_LfStatus=KO"}, State::OIS_DO_FINISH, RetCode::VORN_RC_BLR,
         false},
        {RetCode::VORN_RC_DSV, 10, {kType, "Return_Status=DSV", "Prof_LfStatus=DSV"}, State::OIS_MEETING_ROOM_COMFIRMED,
         RetCode::VORN_RC_UNKNOWN, false},
        {RetCode::VORN_RC_RLI, 10, {kType, "Return_Status=RLI"}, State::OIS_MEETING_ROOM_COMFIRMED, RetCode::VORN_RC_UNKNOWN,
         true},
        {RetCode::VORN_RC_ALF, 7, {kType, "Return_Status=DLV"}, State::OIS_MEETING_ROOM_COMFIRMED, RetCode::VORN_RC_UNKNOWN,
         false},
        {RetCode::VORN_RC_ALF, 8, {}, State::OIS_MEETING_ROOM_COMFIRMED, RetCode::VORN_RC_UNKNOWN, false, true},
        {RetCode::VORN_RC_FLS, 10, {kType, "Return_Status=FLS", "Prof_LfStatus=FLS"}, State::OIS_MEETING_ROOM_COMFIRMED,
         RetCode::VORN_RC_UNKNOWN, false},
        {RetCode::VORN_RC_OK, 10, {kType, "Return_Status=COR"}, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT,
         RetCode::VORN_RC_UNKNOWN, true},
        {RetCode::VORN_RC_UNKNOWN, 10, {}, State::OIS_MEETING_ROOM_COMFIRMED, RetCode::VORN_RC_UNKNOWN, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.outcome->getValue()) + " at " + std::to_string(row.out));
        again();
        run->outVersion = row.out;
        at(State::OIS_DO_MEETING_ROOM_COMFIRMATION, ObjParam::VOMP_PRIMARY_REPLICA, {{ObjParam::VO_PROF_LF_BUFFER_TIME, "5"}}, false);
        factors().replicaVerify1 = row.outcome;
        if (row.error) {
            expectUnsupported([&] { link().confirmLinkAndVerifyLf(me(), engine(), true); });
            continue;
        }
        link().confirmLinkAndVerifyLf(me(), engine(), true);
        EXPECT_EQ(lines(), row.sent);
        EXPECT_EQ(link().getState(), row.state);
        EXPECT_EQ(engine().getStatusVorn(), row.engineStatus);
        EXPECT_EQ(!engine().objectCalls.empty(), row.synchronised);
        EXPECT_TRUE(logged("beginReplicaLfVerification sp.source"));
        EXPECT_EQ(mgmt().isLfSyncConfirmed(), *row.outcome == RetCode::VORN_RC_OK);
        // The replica's management object takes the answer's factor settings first.
        EXPECT_EQ(me().getExtObjectProfile(0)->getLfBufferTime(), 5);
    }
}

TEST_F(LocalLinkStepsTest, TheUserDeclinesTheLink) {
    workflow().confirmsLink = false;
    at(State::OIS_DO_MEETING_ROOM_COMFIRMATION, ObjParam::VOMP_PRIMARY_REPLICA, {}, false);
    link().confirmLinkAndVerifyLf(me(), engine(), true);
    EXPECT_EQ(lines(), (std::vector<std::string>{kType, "Return_Status=NAU"}));
    EXPECT_EQ(link().getState(), State::OIS_DO_MEETING_ROOM_COMFIRMATION);
    EXPECT_TRUE(waiting());
    EXPECT_FALSE(logged("beginReplicaLfVerification sp.source"));
}

TEST_F(LocalLinkStepsTest, AVerificationLinkForTheOtherSidesFactorConfirmsWithoutObjects) {
    at(State::OIS_CONFIRM_MEETING_ROOM, ObjParam::VOMP_UNKNOWN,
       {{ObjParam::VOMP_PRIMARY_VERIFICATION}, {ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR}});
    link().settleLinkDirection(me(), engine());
    engine().clearExchange();
    link().confirmLinkAndVerifyLf(me(), engine(), true);
    EXPECT_EQ(lines(), (std::vector<std::string>{kType, "Return_Status=COR"}));
    EXPECT_EQ(link().getState(), State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT);
    EXPECT_TRUE(engine().objectCalls.empty());
}

TEST_F(LocalLinkStepsTest, TheSecondVerificationOutcomes) {
    struct Row {
        RetCode outcome;
        bool direct;
        std::vector<std::string> sent;
        RetCode engineStatus;
        State state;
        bool waitingAfter;
    };
    const std::vector<Row> rows = {
        {RetCode::VORN_RC_OK, true, {kType, "Return_Status=COR", "Prof_LfStatus=OK"}, RetCode::VORN_RC_UNKNOWN,
         State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, true},
        {RetCode::VORN_RC_ALF, true, {kType, "Return_Status=BLR"}, RetCode::VORN_RC_ALF, State::OIS_VERIFY_LOCAL_FACTOR, true},
        {RetCode::VORN_RC_KO, false, {kType, "Return_Status=BLR", "Prof_LfStatus=KO"}, RetCode::VORN_RC_BLR,
         State::OIS_VERIFY_LOCAL_FACTOR, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.outcome.getValue()));
        again();
        run->outVersion = 7;
        at(State::OIS_VERIFY_LOCAL_FACTOR, ObjParam::VOMP_PRIMARY_REPLICA, {}, false);
        factors().replicaVerify2 = row.outcome;
        link().finishReplicaLfVerification(me(), engine(), row.direct);
        EXPECT_EQ(lines(), row.sent);
        EXPECT_EQ(engine().getStatusVorn(), row.engineStatus);
        EXPECT_EQ(link().getState(), row.state);
        EXPECT_EQ(waiting(), row.waitingAfter);
    }
}

TEST_F(LocalLinkStepsTest, TheReplicaFactorListOfTheAnswer) {
    answer({action(ObjType::EOP_TYPE_UNKNOWN, ObjMethod::EOM_SYNCHRONIZE_XOBJECT, {{ObjParam::VOMP_VERIFY_LF_ID, "a"}}),
            action(ObjType::EOP_TYPE_UNKNOWN, ObjMethod::EOM_SYNCHRONIZE_XOBJECT, {}),
            action(ObjType::EOP_TYPE_UNKNOWN, ObjMethod::VOM_VERIFY_LF, {{ObjParam::VOMP_VERIFY_LF_ID, "x"}}),
            action(ObjType::EOP_TYPE_UNKNOWN, ObjMethod::EOM_SYNCHRONIZE_XOBJECT, {{ObjParam::VOMP_VERIFY_LF_ID, "b"}})});
    EXPECT_EQ(link().getReplicaLfList(engine()), (std::vector<std::string>{"a", "b"}));
}

// ---------------------------------------------------------------- wait steps of the primary directions

TEST_F(LocalLinkStepsTest, TheObjectResultStepByThePeersStatus) {
    struct Row {
        const char* peer;
        ObjParam action;
        bool rfDone;
        State state;
        RetCode engineStatus;
        std::vector<std::string> sent;
        bool error = false;
    };
    const std::string rfc = "Return_Status=RFC";
    const std::vector<Row> rows = {
        {"BLR", ObjParam::VOMP_PRIMARY_REPLICA, false, State::OIS_FINISHED, RetCode::VORN_RC_KO, {}},
        {"LLF", ObjParam::VOMP_PRIMARY_REPLICA, false, State::OIS_FINISHED, RetCode::VORN_RC_LLF, {}},
        {"NAP", ObjParam::VOMP_PRIMARY_REPLICA, false, State::OIS_FINISHED, RetCode::VORN_RC_NAP, {}},
        {"AU", ObjParam::VOMP_PRIMARY_REPLICA, false, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, RetCode::VORN_RC_AU,
         {kType, "Return_Status=WFC"}},
        {"AU", ObjParam::VOMP_PRIMARY_RECOVERY, false, State::OIS_FINISHED, RetCode::VORN_RC_OK, {}},
        {"COR", ObjParam::VOMP_PRIMARY_VERIFICATION, false, State::OIS_DO_FINISH, RetCode::VORN_RC_OK, {kType, "Return_Status=OK"}},
        {"COR", ObjParam::VOMP_PRIMARY_REPLICA, false, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, RetCode::VORN_RC_UNKNOWN,
         {kType, "VoPar##Method=VornLocalLink", rfc}},
        {"COR", ObjParam::VOMP_PRIMARY_REPLICA, true, State::OIS_DO_FINISH, RetCode::VORN_RC_OK, {kType, "Return_Status=OK"}},
        {"RFC", ObjParam::VOMP_PRIMARY_REPLICA, true, State::OIS_DO_FINISH, RetCode::VORN_RC_OK,
         {kType, "VoPar##Method=VornLocalLink", "Return_Status=OK"}},
        {"RFC", ObjParam::VOMP_PRIMARY_REPLICA, false, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, RetCode::VORN_RC_UNKNOWN,
         {kType, "VoPar##Method=VornLocalLink", rfc}},
        {"WFC", ObjParam::VOMP_PRIMARY_REPLICA, false, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, RetCode::VORN_RC_WFC,
         {kType, "Return_Status=WFC"}},
        {"OK", ObjParam::VOMP_PRIMARY_REPLICA, false, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, RetCode::VORN_RC_UNKNOWN,
         {}, true},
        {"DLV", ObjParam::VOMP_PRIMARY_REPLICA, false, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, RetCode::VORN_RC_UNKNOWN,
         {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.peer) + " " + std::string(row.action.getValue().value_or("?")));
        again();
        factors().rfAck = row.rfDone;
        factors().rfSync = row.rfDone;
        at(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, row.action, {{ObjParam::VOMP_R_STATUS, row.peer}});
        if (row.error) {
            expectUnsupported([&] { link().awaitObjectSyncResult(me(), engine()); });
            continue;
        }
        link().awaitObjectSyncResult(me(), engine());
        EXPECT_EQ(link().getState(), row.state);
        EXPECT_EQ(engine().getStatusVorn(), row.engineStatus);
        EXPECT_EQ(lines(), row.sent);
        EXPECT_TRUE(logged("setReplicaHomeVuxParams"));
    }
}

TEST_F(LocalLinkStepsTest, AReplicaResultWaitsForTheReplicaFactorThenCloses) {
    at(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, ObjParam::VOMP_PRIMARY_REPLICA, {{ObjParam::VOMP_R_STATUS, "COR"}});
    link().awaitObjectSyncResult(me(), engine());
    EXPECT_TRUE(link().isReplicaResultReceived());
    EXPECT_EQ(engine().objectCalls, (std::vector<std::string>{"update sp.source"}));
    // The next cycle, without a status: the factor is there now.
    factors().rfAck = true;
    factors().rfSync = true;
    answer({});
    link().awaitObjectSyncResult(me(), engine());
    EXPECT_EQ(link().getState(), State::OIS_DO_FINISH);
    EXPECT_EQ(lines(), (std::vector<std::string>{kType, "Return_Status=OK"}));
    EXPECT_TRUE(logged("confirmLfVerificationSuccess"));
}

TEST_F(LocalLinkStepsTest, TheOtherSidesVerificationAnswer) {
    struct Row {
        const char* peer;
        bool rfAck;
        std::int32_t records;
        std::optional<State> state;  // none: the unsupported-feature error
        RetCode engineStatus;
        bool waitingAfter;
    };
    const std::vector<Row> rows = {
        {"BLR", false, 0, State::OIS_FINISHED, RetCode::VORN_RC_KO, false},
        {"URM", false, 0, State::OIS_FINISHED, RetCode::VORN_RC_URM, false},
        {"COR", true, 0, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, RetCode::VORN_RC_OK, false},
        {"COR", true, 2, State::OIS_DO_FINISH, RetCode::VORN_RC_OK, true},
        {"COR", false, 0, std::nullopt, RetCode::VORN_RC_OK, false},
        {"WFC", false, 0, State::OIS_MEETING_ROOM_COMFIRMED, RetCode::VORN_RC_WFC, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.peer) + " records " + std::to_string(row.records));
        again();
        factors().rfAck = row.rfAck;
        factors().rfRecords = row.records;
        at(State::OIS_MEETING_ROOM_COMFIRMED, ObjParam::VOMP_PRIMARY_REPLICA, {{ObjParam::VOMP_R_STATUS, row.peer}}, false);
        if (!row.state) {
            expectUnsupported([&] { link().takePeerVerificationAnswer(me(), engine()); });
            continue;
        }
        link().takePeerVerificationAnswer(me(), engine());
        EXPECT_EQ(link().getState(), *row.state);
        EXPECT_EQ(engine().getStatusVorn(), row.engineStatus);
        EXPECT_EQ(waiting(), row.waitingAfter);
        EXPECT_EQ(engine().outputs().size(), 1u + static_cast<std::size_t>(row.records));
    }
}

// ---------------------------------------------------------------- wait steps of the secondary directions

TEST_F(LocalLinkStepsTest, TheObjectStepInTheWrongStateHasAlreadyMarkedItsReply) {
    at(State::OIS_DO_FINISH, ObjParam::VOMP_SECONDARY_REPLICA);
    expectUnsupported([&] { link().takePeerVerificationAndObjects(me(), engine()); });
    EXPECT_EQ(lines(), (std::vector<std::string>{"VoPar##Method=Dummy"}));
}

TEST_F(LocalLinkStepsTest, TheObjectStepBySecondaryStatus) {
    struct Row {
        const char* name;
        std::vector<Param> answer;
        ObjParam action;
        State state;
        RetCode engineStatus;
        std::vector<std::string> sent;
        bool waitingAfter;
        bool endShown;
    };
    const std::string method = "VoPar##Method=VornLocalLink";
    const std::vector<Row> rows = {
        {"NAP", {{ObjParam::VOMP_R_STATUS, "NAP"}}, ObjParam::VOMP_SECONDARY_REPLICA, State::OIS_FINISHED, RetCode::VORN_RC_UNKNOWN,
         {"VoPar##Method=Dummy"}, false, false},
        {"no secondary status", {{ObjParam::VOMP_R_STATUS, "OK"}}, ObjParam::VOMP_SECONDARY_REPLICA,
         State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, RetCode::VORN_RC_UNKNOWN, {method, kType, "Return_Status=WFC"}, true,
         false},
        {"MET", {{ObjParam::VOMP_R_SECONDARY_STATUS, "MET"}}, ObjParam::VOMP_SECONDARY_REPLICA, State::OIS_FINISHED,
         RetCode::VUX_RC_MET, {"VoPar##Method=Dummy"}, false, true},
        {"NAU", {{ObjParam::VOMP_R_SECONDARY_STATUS, "NAU"}}, ObjParam::VOMP_SECONDARY_VERIFICATION, State::OIS_FINISHED,
         RetCode::VORN_RC_NAU, {"VoPar##Method=Dummy"}, false, true},
        {"EOP", {{ObjParam::VOMP_R_SECONDARY_STATUS, "EOP"}}, ObjParam::VOMP_SECONDARY_REPLICA, State::OIS_FINISHED,
         RetCode::VORN_RC_KO, {"VoPar##Method=Dummy"}, false, true},
        {"FLS without records", {{ObjParam::VOMP_R_SECONDARY_STATUS, "FLS"}}, ObjParam::VOMP_SECONDARY_REPLICA,
         State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, RetCode::VORN_RC_UNKNOWN, {method, "Return_Status=FLS", kType}, true,
         false},
        {"AU, secondary recovery", {{ObjParam::VOMP_R_SECONDARY_STATUS, "AU"}}, ObjParam::VOMP_SECONDARY_RECOVERY,
         State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, RetCode::VORN_RC_OK, {"VoPar##Method=Dummy"}, false, false},
        {"another status", {{ObjParam::VOMP_R_SECONDARY_STATUS, "OK"}}, ObjParam::VOMP_SECONDARY_REPLICA,
         State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, RetCode::VORN_RC_OK, {method, kType}, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        again();
        at(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, row.action, row.answer, true);
        link().takePeerVerificationAndObjects(me(), engine());
        EXPECT_EQ(link().getState(), row.state);
        EXPECT_EQ(engine().getStatusVorn(), row.engineStatus);
        EXPECT_EQ(lines(), row.sent);
        EXPECT_EQ(waiting(), row.waitingAfter);
        EXPECT_EQ(shown(Msg::FINISH_CONFIRMATION), row.endShown);
    }
}

// While the other side verifies, this side's working display says the code
// is entered there: when the code is only there (the server keeps the user's
// code, this installation holds none), or when the server said the other side
// verifies with a code of its own. What the link sends is the same either way,
// and the word goes with the other side's outcome.
TEST_F(LocalLinkStepsTest, TheFirstSaysTheCodeIsEnteredOnTheOtherDeviceWhileThatSideVerifies) {
    struct Row {
        const char* name;
        bool otherUsesItsOwn;  // the server's "UseSecondaryPersonalFactor"
        bool serverKeepsCode;
        bool codeHere;
        bool says;
    };
    const std::vector<Row> rows = {
        {"a code on both, the other verifies with its own", true, true, true, true},
        {"a code on both, nothing said", false, true, true, false},
        {"the code only on the other side", false, true, false, true},
        {"no code kept, the other verifies with its own", true, false, false, true},
        {"no code anywhere", false, false, false, false},
    };
    const std::string method = "VoPar##Method=VornLocalLink";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        again();
        factors().personalFactorAvailable = row.codeHere;
        engine().lfReferenceStatus = row.serverKeepsCode ? RetCode::VORN_RC_OK : RetCode::VORN_RC_UNKNOWN;
        std::vector<Param> roles = {{ObjParam::VOMP_R_STATUS, "OK"}, {ObjParam::VOMP_SECONDARY_REPLICA}};
        if (row.otherUsesItsOwn) {
            roles.push_back({ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR});
        }
        at(State::OIS_CONFIRM_MEETING_ROOM, ObjParam::VOMP_PRIMARY_REPLICA, roles, false);
        link().setConfirmationIcon(Bytes{5});
        link().settleLinkDirection(me(), engine());
        EXPECT_EQ(link().isUseSecondaryPersonalFactor(), row.otherUsesItsOwn);
        // The flag asks nothing of this side: the same answer, no factor of its own to verify.
        EXPECT_EQ(lines(), (std::vector<std::string>{kType, "Return_Status=MRR"}));
        EXPECT_EQ(link().getState(), State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION);
        EXPECT_FALSE(mgmt().isUsePf());
        EXPECT_TRUE(workflow().otherCodeWaits.empty());
        // A round before the other side's outcome.
        answer({paramsOf({{ObjParam::VOMP_R_STATUS, "OK"}})});
        link().takePeerVerificationAndObjects(me(), engine());
        EXPECT_EQ(lines(), (std::vector<std::string>{method, kType, "Return_Status=WFC"}));
        EXPECT_EQ(link().getState(), State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION);
        EXPECT_TRUE(waiting());
        EXPECT_EQ(workflow().otherCodeWaits, row.says ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_FALSE(logged("verifyLocalFactor PF sp.source"));
        // Another one says it no second time.
        answer({paramsOf({{ObjParam::VOMP_R_STATUS, "OK"}})});
        link().takePeerVerificationAndObjects(me(), engine());
        EXPECT_EQ(workflow().otherCodeWaits, row.says ? std::vector<bool>{true} : std::vector<bool>{});
        // The other side's outcome (here its user's refusal) ends the word.
        answer({paramsOf({{ObjParam::VOMP_R_SECONDARY_STATUS, "NAU"}})});
        link().takePeerVerificationAndObjects(me(), engine());
        EXPECT_EQ(link().getState(), State::OIS_FINISHED);
        EXPECT_EQ(workflow().otherCodeWaits, row.says ? (std::vector<bool>{true, false}) : std::vector<bool>{});
    }
}

TEST_F(LocalLinkStepsTest, AReplicaReplacesTheObjectsAndSendsTheReplicaFactor) {
    for (const std::optional<std::string>& lf : {std::optional<std::string>(), std::optional<std::string>("SLS")}) {
        SCOPED_TRACE(lf.value_or("no status"));
        again();
        withObjects();
        factors().rfRecords = 1;
        if (lf) {
            factors().updateStatus = RetCode::create(*lf);
        }
        at(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, ObjParam::VOMP_SECONDARY_REPLICA,
           {{ObjParam::VOMP_R_SECONDARY_STATUS, "COR"}});
        link().takePeerVerificationAndObjects(me(), engine());
        // The template object is gone, the management object has its off-line settings back.
        EXPECT_EQ(me().getLastExtObjectIndex(), 0);
        EXPECT_EQ(me().getExtObjectProfile(0)->getOffLineOTPdigitsNumber(), 8);
        EXPECT_EQ(engine().objectCalls, (std::vector<std::string>{"update sp.source"}));
        EXPECT_TRUE(shown(Msg::FINISH_CONFIRMATION));
        EXPECT_EQ(link().getState(), State::OIS_WAIT_FOR_REPLICA_FACTOR_ACK);
        EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_COR);
        EXPECT_EQ(link().getSyncStatus(), RetCode::VORN_RC_COR);
        EXPECT_TRUE(waiting());
        EXPECT_EQ(engine().outputs().size(), 2u);
        const auto sent = lines();
        EXPECT_EQ(sent.back(), "Return_Status=COR");
    }
}

TEST_F(LocalLinkStepsTest, AFailedFactorUpdateBreaksTheReplica) {
    struct Row {
        const char* lf;
        std::optional<std::vector<std::string>> sent;  // none: the unsupported-feature error
        RetCode engineStatus;
    };
    const std::vector<Row> rows = {
        {"URM", std::vector<std::string>{"Break##Replica", "Return_Status=URM"}, RetCode::VORN_RC_URM},
        {"LLF", std::vector<std::string>{"Break##Replica", "Return_Status=LLF", "Prof_LfStatus=LLF"}, RetCode::VORN_RC_LLF},
        {"ULF", std::vector<std::string>{"Break##Replica", "Return_Status=ULF", "Prof_LfStatus=ULF"}, RetCode::VORN_RC_ULF},
        {"NAU", std::vector<std::string>{"Break##Replica", "Return_Status=NAU", "Prof_LfStatus=NAU"}, RetCode::VORN_RC_NAU},
        {"GRR", std::vector<std::string>{"Break##Replica", "Return_Status=GRR"}, RetCode::VORN_RC_GRR},
        {"RHE", std::vector<std::string>{"Break##Replica", "Return_Status=RHE"}, RetCode::VORN_RC_RHE},
        {"KO", std::vector<std::string>{"Break##Replica", "Return_Status=BLR", "Prof_LfStatus=KO"}, RetCode::VORN_RC_BLR},
        {"OK", std::nullopt, RetCode::VORN_RC_UNKNOWN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lf);
        again();
        withObjects();
        factors().updateStatus = RetCode::create(std::string(row.lf));
        at(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, ObjParam::VOMP_SECONDARY_REPLICA,
           {{ObjParam::VOMP_R_SECONDARY_STATUS, "COR"}});
        if (!row.sent) {
            expectUnsupported([&] { link().takePeerVerificationAndObjects(me(), engine()); });
            continue;
        }
        link().takePeerVerificationAndObjects(me(), engine());
        // Both objects are back and the received ones were not applied.
        EXPECT_EQ(me().getLastExtObjectIndex(), 1);
        EXPECT_TRUE(engine().objectCalls.empty());
        auto sent = lines();
        ASSERT_GE(sent.size(), row.sent->size());
        sent.erase(sent.begin(), sent.end() - static_cast<std::ptrdiff_t>(row.sent->size()));
        EXPECT_EQ(sent, *row.sent);
        EXPECT_EQ(engine().getStatusVorn(), row.engineStatus);
        EXPECT_EQ(link().getState(), State::OIS_DO_FINISH);
        EXPECT_EQ(link().getSyncStatus(), RetCode::create(std::string(row.lf)));
        EXPECT_TRUE(waiting());
    }
}

TEST_F(LocalLinkStepsTest, AWaitForTheOtherSideAfterASynchronisationStoresTheReplicaHome) {
    at(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, ObjParam::VOMP_SECONDARY_VERIFICATION,
       {{ObjParam::VOMP_R_SECONDARY_STATUS, "COR"}});
    link().takePeerVerificationAndObjects(me(), engine());
    EXPECT_EQ(link().getSyncStatus(), RetCode::VORN_RC_COR);
    answer({paramsOf({{ObjParam::VOMP_R_SECONDARY_STATUS, "WFC"}})});
    link().takePeerVerificationAndObjects(me(), engine());
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(logged("setReplicaHomeVux sp.source"));
}

TEST_F(LocalLinkStepsTest, TheReplicaFactorAcknowledgement) {
    struct Row {
        const char* peer;
        bool done;
        State state;
        std::vector<std::string> sent;
    };
    const std::string method = "VoPar##Method=VornLocalLink";
    const std::vector<Row> rows = {
        {"NTD", true, State::OIS_DO_FINISH, {kType, method, "Return_Status=OK"}},
        {"NTD", false, State::OIS_WAIT_FOR_REPLICA_FACTOR_ACK, {kType, method, "Return_Status=RFC"}},
        {"MET", true, State::OIS_FINISHED, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.peer) + (row.done ? " done" : ""));
        again();
        factors().rfAck = row.done;
        factors().rfSync = row.done;
        at(State::OIS_WAIT_FOR_REPLICA_FACTOR_ACK, ObjParam::VOMP_SECONDARY_REPLICA, {{ObjParam::VOMP_R_STATUS, row.peer}});
        link().awaitReplicaFactorAck(engine());
        EXPECT_EQ(link().getState(), row.state);
        EXPECT_EQ(lines(), row.sent);
        EXPECT_EQ(link().isRfAckDone(), row.done && row.state != State::OIS_FINISHED);
    }
}

}  // namespace
}  // namespace vorn::test
