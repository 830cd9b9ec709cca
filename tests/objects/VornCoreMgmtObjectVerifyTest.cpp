#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectRunFixture.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "foundation/text/Base64.h"
#include "protocol/messages/server/AokType.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "protocol/messages/server/XuwrType.h"

namespace vorn::test {
namespace {

using namespace shorthand;

KELMARresponse waitAnswer(std::optional<std::string> status) {
    KELMARresponse response;
    auto xuwr = std::make_shared<XuwrType>();
    xuwr->setStatusSp(std::move(status));
    response.setXuwr(xuwr);
    return response;
}

std::string statusOf(const VornCoreActionRecord& record, ObjParam name) {
    return text(record.getCharActionParameter(name));
}

std::vector<std::string> statusesOf(const VornCoreActionRecord& record, ObjParam name) {
    std::vector<std::string> out;
    for (const auto& p : record.getParameters(name)) {
        out.push_back(text(p->getCharParameterValue()));
    }
    return out;
}

class VerifyTest : public ObjectRunFixture {
protected:
    VerifyTest() { source = runIdentity(); }

    void xu2(VornObjectMethod method) { objects().xu2(MGMT, method, *source, engine()); }
    void aok(VornObjectMethod method) {
        const KELMARresponse response;
        objects().aok(MGMT, method, *source, engine(), response);
    }
    void xuwr(VornObjectMethod method, const KELMARresponse& response) {
        objects().xuwr(MGMT, method, *source, engine(), response);
    }
    bool postponed(VornObjectMethod method) const {
        for (const auto& pair : const_cast<VerifyTest*>(this)->engine().postponed()) {
            if (pair.first == MGMT && pair.second == method) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<VornCoreIdRecord> source;
};

// The server's message is shown once; the user's answer goes back as the
// status, and a message without a factor ends the verification there.
TEST_F(VerifyTest, MessageConfirmedOrRefused) {
    struct Row {
        bool consent;
        bool factor;
        std::string status;
        bool postponesAndWaits;
    };
    const std::vector<Row> rows = {
        {true, false, "AU", false},
        {false, false, "NAU", false},
        {true, true, "AU", true},
        {false, true, "NAU", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.consent) + std::to_string(row.factor));
        fresh();
        run->outVersion = 7;
        source = runIdentity();
        workflow().agrees = row.consent;
        if (row.factor) {
            request({action(MGMT, ObjMethod::VOM_VERIFY_MESSAGE,
                            {{ObjParam::VOMP_VORN_MESSAGE, "Pay 5 EUR"}, {ObjParam::VOMP_USE_PERSONAL_FACTOR},
                             {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"}, {ObjParam::VO_PAR_WAITING_DELAY, "250"}})});
        } else {
            request({action(MGMT, ObjMethod::VOM_VERIFY_MESSAGE, {{ObjParam::VOMP_VORN_MESSAGE, "Pay 5 EUR"}})});
        }
        xu2(ObjMethod::VOM_VERIFY_MESSAGE);
        ASSERT_EQ(workflow().dialogs.size(), 1u);
        EXPECT_EQ(workflow().dialogs[0].message, std::optional<std::string>("Pay 5 EUR"));
        EXPECT_EQ(workflow().dialogs[0].spid, std::optional<std::string>("sp.source"));
        EXPECT_EQ(statusOf(reply(), ObjParam::VOMP_R_STATUS), row.status);
        EXPECT_EQ(postponed(ObjMethod::VOM_VERIFY_LF), row.postponesAndWaits);
        EXPECT_EQ(engine().getWaitingControl() != nullptr, row.postponesAndWaits);
        if (!row.postponesAndWaits) {
            EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);
            EXPECT_FALSE(mgmt().isUsePf());
        }
    }
}

// A message in the first record ends the walk there: factors asked for in a
// later record are not verified.
TEST_F(VerifyTest, MessageBeforeTheFactorRecordEndsTheWalk) {
    run->outVersion = 7;
    request({action(MGMT, ObjMethod::VOM_VERIFY_LF, {{ObjParam::VOMP_VORN_MESSAGE, "Hi"}}),
             params({{ObjParam::VOMP_USE_PERSONAL_FACTOR}})});
    xu2(ObjMethod::VOM_VERIFY_LF);
    EXPECT_EQ(statusOf(reply(), ObjParam::VOMP_R_STATUS), "AU");
    EXPECT_TRUE(engine().postponed().empty());
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);
}

// The three steps on one object: the request's factors, the wait it asks for,
// one status for both factors (the comfort factor's), and the server's verdict.
TEST_F(VerifyTest, ThreeStepsWithBothFactors) {
    run->outVersion = 7;
    factors().verify["PF"] = RetCode::VORN_RC_LLF;
    factors().verify["CF"] = RetCode::VORN_RC_OK;
    request({action(MGMT, ObjMethod::VOM_VERIFY_LF,
                    {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VOMP_USE_COMFORT_FACTOR}, {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"},
                     {ObjParam::VO_PAR_WAITING_DELAY, "1500"}})});
    xu2(ObjMethod::VOM_VERIFY_LF);
    ASSERT_NE(engine().getWaitingControl(), nullptr);
    const auto& wait = *engine().getWaitingControl();
    EXPECT_TRUE(wait.isWaitingRequest());
    EXPECT_EQ(wait.getCommand(), WaitMessage::WAIT_MESSAGE_XW);
    EXPECT_EQ(wait.getDelay(), 1500);
    EXPECT_EQ(wait.getPersonalObjectType(), MGMT);
    EXPECT_EQ(wait.getPersonalObjectMethod(), ObjMethod::VOM_VERIFY_LF);
    EXPECT_TRUE(postponed(ObjMethod::VOM_VERIFY_LF));
    EXPECT_TRUE(logged("updateLf sp.source 1"));

    aok(ObjMethod::VOM_VERIFY_LF);
    EXPECT_TRUE(logged("verifyLocalFactor PF sp.source"));
    EXPECT_TRUE(logged("verifyLocalFactor CF sp.source"));
    EXPECT_EQ(statusesOf(reply(), ObjParam::VO_PROF_LF_STATUS), std::vector<std::string>{"OK"});

    // The verdict: only the first status counts; a wait answer that is not OK goes on waiting.
    request({params({{ObjParam::VO_PROF_LF_STATUS, "OK", "VPO/ComfortFactor"}, {ObjParam::VO_PROF_LF_STATUS, "OK", "VPO/LocalFactor"}})});
    xuwr(ObjMethod::VOM_VERIFY_LF, waitAnswer("WBK"));
    EXPECT_TRUE(logged("confirmComfortFactorSuccess sp.source"));
    EXPECT_FALSE(logged("confirmPersonalFactorSuccess sp.source"));
    EXPECT_TRUE(logged("finishAddTheComfortFactor sp.source"));
    EXPECT_TRUE(engine().getWaitingControl()->isWaitingRequest());
    xuwr(ObjMethod::VOM_VERIFY_LF, waitAnswer("OK"));
    EXPECT_FALSE(engine().getWaitingControl()->isWaitingRequest());
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);
}

// The server's verdict on the personal factor decides the pending off-line reference.
TEST_F(VerifyTest, PersonalFactorVerdictConfirmsOrDropsTheOffLineReference) {
    run->outVersion = 7;
    request({action(MGMT, ObjMethod::VOM_VERIFY_LF,
                    {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"}, {ObjParam::VO_PAR_WAITING_DELAY, "1"}})});
    xu2(ObjMethod::VOM_VERIFY_LF);
    request({params({{ObjParam::VO_PROF_LF_STATUS, "OK", "VPO/LocalFactor"}})});
    xuwr(ObjMethod::VOM_VERIFY_LF, waitAnswer("OK"));
    request({params({{ObjParam::VO_PROF_LF_STATUS, "KO", "VPO/LocalFactor"}})});
    xuwr(ObjMethod::VOM_VERIFY_LF, waitAnswer("OK"));
    EXPECT_EQ(engine().offLineConfirmations, (std::vector<std::string>{"confirm sp.source", "failure sp.source"}));
    EXPECT_TRUE(logged("confirmPersonalFactorSuccess sp.source"));
}

// From output version 8 an init's factors are verified through the
// ordinary verification, which confirms the server's message; before, the
// init only asks to wait.
TEST_F(VerifyTest, InitPathAtVersionsSevenAndEight) {
    for (const std::int32_t version : {7, 8}) {
        SCOPED_TRACE(version);
        fresh();
        run->outVersion = version;
        source = runIdentity("sp.v" + std::to_string(version));
        request({action(MGMT, ObjMethod::VOM_INIT,
                        {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VOMP_VORN_MESSAGE, "Enrol"},
                         {ObjParam::VO_PROF_LF_LOCK_DELAY, "30"}, {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"},
                         {ObjParam::VO_PAR_WAITING_DELAY, "2"}})});
        xu2(ObjMethod::VOM_INIT);
        EXPECT_EQ(workflow().dialogs.size(), version == 8 ? 1u : 0u);
        EXPECT_TRUE(postponed(ObjMethod::VOM_INIT));
        ASSERT_NE(engine().getWaitingControl(), nullptr);
        EXPECT_EQ(engine().getWaitingControl()->getPersonalObjectMethod(), ObjMethod::VOM_INIT);
        EXPECT_EQ(reply().getObjectType(), MGMT);
        // The management object was made and took the request's settings.
        ASSERT_EQ(source->getLastExtObjectIndex(), 0);
        EXPECT_EQ(source->getExtObjectProfile(0)->getLfLockDelay(), 30);

        aok(ObjMethod::VOM_INIT);
        EXPECT_TRUE(logged("createLocalFactor PF sp.v" + std::to_string(version) + " 0"));
        EXPECT_EQ(statusesOf(reply(), ObjParam::VO_PROF_LF_STATUS), std::vector<std::string>{"OK"});

        xuwr(ObjMethod::VOM_INIT, waitAnswer("OK"));
        EXPECT_FALSE(engine().getWaitingControl()->isWaitingRequest());
    }
}

// A failed creation of the personal factor stops before the comfort factor.
TEST_F(VerifyTest, FailedPersonalCreationStopsTheInit) {
    factors().create["PF"] = RetCode::VORN_RC_WLF;
    request({action(MGMT, ObjMethod::VOM_INIT,
                    {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VOMP_USE_COMFORT_FACTOR}, {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"},
                     {ObjParam::VO_PAR_WAITING_DELAY, "1"}})});
    xu2(ObjMethod::VOM_INIT);
    aok(ObjMethod::VOM_INIT);
    EXPECT_TRUE(logged("createLocalFactor PF sp.source 0"));
    EXPECT_FALSE(logged("createLocalFactor CF sp.source 0"));
    EXPECT_EQ(statusesOf(reply(), ObjParam::VO_PROF_LF_STATUS), std::vector<std::string>{"WLF"});
    EXPECT_EQ(reply().getObjectType(), MGMT);
}

// A factor the user declines to create (NAU from its creation) ends the run
// not done, whichever factor it is and whatever the server answers to the
// wait message that tells it so; a creation that fails otherwise leaves the
// run's status to the server's answer.
TEST_F(VerifyTest, ADeclinedCreationEndsTheRunNotDoneWhateverTheServerAnswers) {
    const struct Row {
        const char* name;
        ObjMethod method;
        std::optional<RetCode> personal;
        std::optional<RetCode> comfort;
        const char* serverSays;
        std::vector<std::string> told;
        RetCode ends;
    } rows[] = {
        {"personal declined, server ends the wait", ObjMethod::VOM_INIT, RetCode::VORN_RC_NAU, std::nullopt, "OK",
         {"NAU"}, RetCode::VORN_RC_NAU},
        {"personal declined, server refuses", ObjMethod::VOM_INIT, RetCode::VORN_RC_NAU, std::nullopt, "NAU", {"NAU"},
         RetCode::VORN_RC_NAU},
        {"personal declined in an open's verification", ObjMethod::VOM_VERIFY_LF, RetCode::VORN_RC_NAU, std::nullopt,
         "OK", {"NAU"}, RetCode::VORN_RC_NAU},
        {"comfort declined after the personal", ObjMethod::VOM_INIT, std::nullopt, RetCode::VORN_RC_NAU, "OK",
         {"OK", "NAU"}, RetCode::VORN_RC_NAU},
        {"personal failed, not declined", ObjMethod::VOM_INIT, RetCode::VORN_RC_WLF, std::nullopt, "OK", {"WLF"},
         RetCode::VORN_RC_OK},
        {"both made", ObjMethod::VOM_INIT, std::nullopt, std::nullopt, "OK", {"OK", "OK"}, RetCode::VORN_RC_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        run->outVersion = 8;
        source = runIdentity();
        factors().create["PF"] = row.personal;
        factors().create["CF"] = row.comfort;
        request({action(MGMT, row.method,
                        {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VOMP_USE_COMFORT_FACTOR},
                         {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"}, {ObjParam::VO_PAR_WAITING_DELAY, "1"}})});
        xu2(row.method);
        aok(row.method);
        EXPECT_EQ(statusesOf(reply(), ObjParam::VO_PROF_LF_STATUS), row.told);
        // The wait message carries the run's status: the server learns of the decline there too.
        const bool declined = row.ends == RetCode::VORN_RC_NAU;
        EXPECT_EQ(engine().getStatusVorn() == RetCode::VORN_RC_NAU, declined);
        request({params({{ObjParam::VOMP_R_STATUS, row.serverSays}})});
        xuwr(row.method, waitAnswer(row.serverSays));
        EXPECT_EQ(engine().getStatusVorn(), row.ends);
        ASSERT_NE(engine().getWaitingControl(), nullptr);
        EXPECT_EQ(engine().getWaitingControl()->isWaitingRequest(), std::string(row.serverSays) != "OK");
    }
}

// As the central replica with a replica factor, the existing factors are
// verified; a missing comfort factor is replaced by the personal one.
TEST_F(VerifyTest, CentralReplicaVerifiesAndSubstitutesThePersonalFactor) {
    factors().replicaFactor = true;
    factors().verify["CF"] = RetCode::VORN_RC_ALF;
    factors().verify["PF"] = RetCode::VORN_RC_OK;
    objects().setCentralReplica(true);
    request({action(MGMT, ObjMethod::VOM_INIT,
                    {{ObjParam::VOMP_USE_COMFORT_FACTOR}, {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"}, {ObjParam::VO_PAR_WAITING_DELAY, "1"}})});
    xu2(ObjMethod::VOM_INIT);
    world.factorLog.clear();
    aok(ObjMethod::VOM_INIT);
    EXPECT_EQ(factorLog(), (std::vector<std::string>{"verifyLocalFactor CF sp.source", "verifyLocalFactor PF sp.source",
                                                     "setPersonalFactorSubstitutesComfortFactor true"}));
    EXPECT_EQ(statusesOf(reply(), ObjParam::VO_PROF_LF_STATUS), std::vector<std::string>{"OK"});
    EXPECT_TRUE(postponed(ObjMethod::VOM_INIT));
}

// A request that asks to finish the personal factor's init at version 8
// verifies with init, which comes back to the verification: the nested pass
// goes on with the ordinary verification instead of recursing without end.
TEST_F(VerifyTest, FinishingThePersonalInitDoesNotRecurse) {
    run->outVersion = 8;
    request({action(MGMT, ObjMethod::VOM_VERIFY_LF,
                    {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VOMP_FINISH_PERSONAL_FACTOR_INIT},
                     {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"}, {ObjParam::VO_PAR_WAITING_DELAY, "3"}})});
    xu2(ObjMethod::VOM_VERIFY_LF);
    EXPECT_EQ(engine().getoMethod(), ObjMethod::VOM_INIT);
    EXPECT_TRUE(postponed(ObjMethod::VOM_INIT));
    ASSERT_NE(engine().getWaitingControl(), nullptr);
    EXPECT_EQ(engine().getWaitingControl()->getPersonalObjectMethod(), ObjMethod::VOM_INIT);
}

// Without a personal factor on the device the finish answers ALF.
TEST_F(VerifyTest, FinishingWithoutAPersonalFactorAnswersAlf) {
    run->outVersion = 7;
    factors().personalIndex = VornLocalFactorIndex::NONE;
    request({action(MGMT, ObjMethod::VOM_VERIFY_LF, {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VOMP_FINISH_PERSONAL_FACTOR_INIT}})});
    xu2(ObjMethod::VOM_VERIFY_LF);
    EXPECT_EQ(statusesOf(reply(), ObjParam::VO_PROF_LF_STATUS), std::vector<std::string>{"ALF"});
    EXPECT_TRUE(engine().postponed().empty());
}

// Requests the object cannot serve fail before anything is created or postponed.
TEST_F(VerifyTest, MalformedInitRequestsFailBeforeAnythingIsStored) {
    run->outVersion = 7;
    const std::vector<std::shared_ptr<VornCoreActionRecord>> requests = {
        action(MGMT, ObjMethod::VOM_INIT, {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VO_PAR_WAITING_DELAY, "3"}}),
        action(MGMT, ObjMethod::VOM_INIT, {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VO_PAR_WAITING_MESSAGE, "ZZ"}}),
        action(MGMT, ObjMethod::VOM_INIT,
               {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"}, {ObjParam::VO_PAR_WAITING_DELAY, "3s"}}),
    };
    for (const auto& record : requests) {
        request({record});
        expectRefusedBeforeAnything([&] { xu2(ObjMethod::VOM_INIT); });
        EXPECT_EQ(source->getLastExtObjectIndex(), -1);
        EXPECT_TRUE(engine().postponed().empty());
        EXPECT_EQ(engine().getWaitingControl(), nullptr);
    }
}

TEST_F(VerifyTest, EmptyRequestHasNothingToDo) {
    run->outVersion = 7;
    xu2(ObjMethod::VOM_VERIFY_LF);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_NTD);
    EXPECT_TRUE(engine().postponed().empty());
    EXPECT_EQ(engine().getWaitingControl(), nullptr);
}

// A wait step without its wait part is a request the object cannot serve.
TEST_F(VerifyTest, WaitAnswerWithoutItsPartIsUnsupported) {
    request({action(MGMT, ObjMethod::VOM_INIT,
                    {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"}, {ObjParam::VO_PAR_WAITING_DELAY, "1"}})});
    xu2(ObjMethod::VOM_INIT);
    const KELMARresponse noPart;
    expectRefusedBeforeAnything([&] { xuwr(ObjMethod::VOM_INIT, noPart); });
}

// SMS proofing: the binding vector, the SMS text and its wait.
TEST_F(VerifyTest, SmsProofingSendsAndWaits) {
    source->setsProf(std::make_shared<VornCoreSecurityProfile>());
    request({action(MGMT, ObjMethod::VOM_SMS_PROOFING,
                    {{ObjParam::VOMP_SMS_RECEIVER_PHONE_NUMBER, "+41 79 000 00 00"}, {ObjParam::VO_PAR_WAITING_DELAY, "7"}})});
    xu2(ObjMethod::VOM_SMS_PROOFING);
    ASSERT_EQ(engine().inputVectors().size(), 1u);
    EXPECT_EQ(engine().inputVectors()[0]->getType(), AuthVectorType::AUTH_VECTOR_ITEM_SMS_BINDING);
    EXPECT_EQ(engine().inputVectors()[0]->getAuthValue(), run->authId);

    VornCoreAuthVector result;
    result.setAuthValue(Bytes{0x01, 0x02});
    // The workflows of this system send nothing: the answer becomes the run status.
    objects().sendProofSms(*source, engine(), &result);
    ASSERT_EQ(workflow().sms.size(), 1u);
    EXPECT_EQ(workflow().sms[0].phoneNumber, std::optional<std::string>("+41 79 000 00 00"));
    EXPECT_EQ(workflow().sms[0].text, std::optional<std::string>(Base64::encode(*run->authId) + "#AQI="));
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VUX_RC_STN);

    workflow().smsAnswer = RetCode::VORN_RC_OK;
    objects().sendProofSms(*source, engine(), &result);
    ASSERT_NE(engine().getWaitingControl(), nullptr);
    EXPECT_EQ(engine().getWaitingControl()->getPersonalObjectMethod(), ObjMethod::VOM_SMS_PROOFING);
    EXPECT_EQ(engine().getWaitingControl()->getDelay(), 7);
    request({params({{ObjParam::VOMP_R_STATUS, "OK"}})});
    xuwr(ObjMethod::VOM_SMS_PROOFING, waitAnswer("OK"));
    EXPECT_TRUE(engine().getWaitingControl()->isWaitingRequest());
    request({params({{ObjParam::VOMP_SMS_RECEIVED}})});
    xuwr(ObjMethod::VOM_SMS_PROOFING, waitAnswer("OK"));
    EXPECT_FALSE(engine().getWaitingControl()->isWaitingRequest());
    expectRefusedBeforeAnything([&] { objects().sendProofSms(*source, engine(), nullptr); });
}

// Recovery of the personal factor: revoked everywhere else, then an init.
TEST_F(VerifyTest, RecoveryRevokesAndInits) {
    run->outVersion = 7;
    run->secondaryOutVersion = 8;
    request({action(MGMT, ObjMethod::VOM_RECOVER_PERSONAL_FACTOR,
                    {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID, "VPO/LocalFactor", "5"},
                     {ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID, "VPO/LocalFactor", "6"}, {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"},
                     {ObjParam::VO_PAR_WAITING_DELAY, "1"}})});
    xu2(ObjMethod::VOM_RECOVER_PERSONAL_FACTOR);
    EXPECT_TRUE(logged("doRecoverPersonalFactor others sp.source"));
    EXPECT_TRUE(logged("setInitPersonalFactorReferenceId 5,6"));
    EXPECT_TRUE(factors().primaryRevocation);
    // Only the run's own version counts here: a wait, where an init with verification would verify at once.
    EXPECT_TRUE(postponed(ObjMethod::VOM_INIT));
    ASSERT_NE(engine().getWaitingControl(), nullptr);
    EXPECT_TRUE(workflow().dialogs.empty());
}

// The other servers meet the revocation in their updates: the revocation is
// fetched once from the server that holds it, then the factors are removed
// once, newest record first.
TEST_F(VerifyTest, RevocationFetchedOnceAndAppliedOnce) {
    identity("sp.holder", kA);
    engine().setActSecIdRecord(identity("sp.second", kB));
    factors().recordCount = 2;
    server(kA, NestedScript().answers({action(ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO, ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF,
                                              {{ObjParam::VOMP_SYNC_LF_VORN_TIME_STAMP, "900"}}),
                                       action(ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO, ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF,
                                              {{ObjParam::VOMP_SYNC_LF_VORN_TIME_STAMP, "950"}})}));
    const auto revocation = [] {
        return action(MGMT, ObjMethod::VOM_SYNCHRONIZE_PERSONAL_FACTOR_REVOCATION,
                      {{ObjParam::VO_PAR_SYNC_OBJECT_TYPE, "KELMAR###VORN-MGMT"}, {ObjParam::VOMP_REMOTE_VUX, "sp.holder"}});
    };
    request({revocation(), revocation()});
    objects().applyReceivedRevocation(*source, engine(), true);

    const auto calls = world.exchanges();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].url, kA);
    EXPECT_EQ(calls[0].mode, 0);
    EXPECT_TRUE(calls[0].calling);
    EXPECT_TRUE(calls[0].sent.empty());
    EXPECT_EQ(engine().getAllActionInputRecords().size(), 4u);
    EXPECT_EQ(factorLog(), (std::vector<std::string>{"setLfRevocation true", "removeLocalFactorData 1",
                                                     "removeLocalFactorData 0", "setLfRecoveryTimeStamp 900",
                                                     "setLocalFactorBufferMultiuse 0", "updateLf sp.source 4"}));
    EXPECT_TRUE(postponed(ObjMethod::VOM_INIT));
}

TEST_F(VerifyTest, RevocationCases) {
    struct Row {
        std::string name;
        bool primary;
        std::vector<std::int64_t> references;
        bool removes;
    };
    const std::vector<Row> rows = {
        {"secondary step: no fetch, the request's revocation applies", false, {}, true},
        {"a reference as new as the revocation stops it", true, {100, 500}, false},
        {"older references only", true, {100, 499}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        source = runIdentity();
        engine().setActSecIdRecord(identity("sp.second", kB));
        factors().revocation = false;
        factors().recordCount = 1;
        factors().referenceTimes = row.references;
        request({action(ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO, ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF,
                        {{ObjParam::VOMP_SYNC_LF_VORN_TIME_STAMP, "500"}})});
        objects().applyReceivedRevocation(*source, engine(), row.primary);
        EXPECT_TRUE(world.exchanges().empty());
        EXPECT_EQ(logged("removeLocalFactorData 0"), row.removes);
    }
}

}  // namespace
}  // namespace vorn::test
