/*
 * Drives the secondary installation's side of a local link, from the scanned code to the final
 * signal, and checks what it sends, stores and reports. Whole links run through scan(), where
 * scripted servers answer the opening exchange and then the wait steps, and the recorded calls,
 * signals, factor log and dialogs in world are read back. The later fixtures skip the exchange:
 * they put the link into a state with an action and an incoming answer, then call one round method
 * directly. Table tests mostly call fresh() per row, after which the engine's identity and the
 * scripted factor settings are set up again. The sleeper, round cap, deadline and clock are static
 * settings that outlive a test, so whatever changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LocalLinkFixture.h"
#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/VornCoreMath.h"
#include "crypto/ProtocolLabels.h"
#include "objects/link/VornCoreLocalLinkRules.h"
#include "platform/run/FakeClock.h"
#include "platform/run/SleepInterrupt.h"

namespace vorn::test {
namespace {

using namespace shorthand;
using Msg = VornCoreMessageCode;
using Rules = VornCoreLocalLinkRules;

// A sleeper that records each pause and never blocks.
class CountingSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t millis) override { pauses.push_back(millis); }
    // A pause is recorded only when the interrupt is not already raised, so pauses lists the waits
    // that were really begun. The flag is read again at the end, because the hook may raise it
    // during the pause and the caller has to learn of that.
    bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) override {
        if (!interrupt.isRaised()) {
            pauses.push_back(millis);
            if (during) {
                during();
            }
        }
        return interrupt.isRaised();
    }
    // The pauses in milliseconds, in call order. Both sleep methods add to the same list, so a
    // test can compare the whole sequence.
    std::vector<std::int64_t> pauses;
    // Optional hook that runs inside an interruptible pause, after it was recorded. It is empty
    // unless a test sets it; the deadline test uses it to move a fake clock while the link
    // believes it is sleeping.
    std::function<void()> during;
};

// The secondary installation's side of a link, run on the fixture's servers:
// the code's server answers the first exchange and then each wait step in turn.
class SecondaryLinkTest : public LocalLinkFixture {
protected:
    // Installs the recording sleeper before a link runs, so a waiting delay costs no real time.
    // The round cap is set as well, so a test starts from the default whatever ran earlier in the
    // process.
    SecondaryLinkTest() : sleeper_(std::make_shared<CountingSleeper>()) {
        VornCoreMath::sleeper.set(sleeper_);
        Rules::setLinkRoundCap(Rules::DEFAULT_LINK_ROUND_CAP);
    }
    // Sleeper and cap are static and would carry over into the next test. Doing this in the
    // destructor covers tests that change the cap or install a sleeper of their own, also when an
    // ASSERT leaves the test body early.
    ~SecondaryLinkTest() override {
        VornCoreMath::sleeper.set(nullptr);
        Rules::setLinkRoundCap(Rules::DEFAULT_LINK_ROUND_CAP);
    }

    // 32 bytes lie inside the accepted length; the refusal test below shows 15 and 65 bytes being
    // turned down. The value is fixed, so expected hashes can be computed from it again in the
    // tests.
    static Bytes secret() { return Bytes(32, 0x42); }

    // The code the primary shows, as the scanner reads it.
    static VornCoreInput code(std::optional<std::string> secretText, std::string url = kA) {
        VornCoreInput input;
        input.setVuxUrl(std::move(url));
        input.setLocalIndex(std::string("KELMAR###VORN-MGMT/localLink"));
        // With nullopt the parameter is left out altogether, which is a different case from a
        // parameter whose text cannot be decoded. Both are rows of the refusal test.
        if (secretText) {
            LocalParameterType parameter;
            parameter.setParameterName(std::string("LocalLinkSecret"));
            parameter.setParameterValue(std::move(secretText));
            input.addLocalParameters(parameter);
        }
        return input;
    }
    static VornCoreInput goodCode() { return code(Base64::encode(secret())); }

    // The server's answer to the opening: the profile of the link.
    static std::shared_ptr<VornCoreActionRecord> opening(std::initializer_list<Param> extra = {}) {
        auto record = action(MGMT, ObjMethod::VOM_VORN_LOCAL_LINK,
                             {{ObjParam::VO_PROF_HASH_ALGORITHM, "SHA-256"},
                              {ObjParam::VO_PAR_WAITING_DELAY, "0"},
                              {ObjParam::VO_PROF_NAME_ALGORITHM, "HmacSHA256"},
                              {ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"}});
        // The extras join the four standard parameters, whose delay of "0" keeps the cycles from
        // pausing. Tests use them to say that the server keeps the user's code (VO_PROF_LF_STATUS
        // "OK") or to add a waiting message.
        addAll(*record, extra);
        return record;
    }
    // The code's server: the opening, then the wait answers; the proof's verdict.
    void codeServer(std::vector<NestedScript::Records> rounds, std::optional<bool> verdict = true,
                    std::vector<std::shared_ptr<VornCoreActionRecord>> first = {}) {
        // An empty list stands for the usual single opening. A test that needs another delay or
        // profile passes its own records, and these then replace the standard opening instead of
        // adding to it.
        if (first.empty()) {
            first = {opening()};
        }
        // The first element of rounds answers the wait step that carries the proof, and the
        // following ones answer the later steps in order. An empty element is a step to which the
        // server has nothing to say.
        server(kA, NestedScript()
                       .provider("sp.link")
                       .answers(std::move(first))
                       .waitRounds(std::move(rounds))
                       .onExchange([verdict](ScriptedRun& r) {
                           // nullopt writes no entry at all, so the engine has no verdict on the
                           // proof; false writes a failed one. The link treats the two
                           // differently: the first ends as ADM, the second as MAD.
                           if (verdict) {
                               r.engine().verdicts["VPO/LocalLinkPK"] = *verdict;
                           }
                       }));
    }
    // The result does not tell whether a link was made: the tests below get true for refused,
    // timed out, recalled and unreachable links too. Read the outcome from the secondary core's
    // status, the link status or the last signal.
    bool scan(const VornCoreInput& input = goodCode()) {
        return link().secondaryLocalLinkQr(input, 0, world.env, nullptr);
    }
    // The cast is unchecked and relies on the fixture creating the secondary core as a
    // ScriptedRun. It needs a run to exist, so call it after scan() has got as far as making one.
    ScriptedEngine& secondary() { return static_cast<ScriptedRun*>(link().getSecondaryCore())->engine(); }
    // Leaves out the opening exchange, which world.exchanges() gives. Order is kept, so index 0 is
    // the step that sent the proof and index 1 is the first step after it.
    std::vector<NestedCall> waits() const {
        std::vector<NestedCall> out;
        for (const auto& call : world.calls) {
            if (call.wait) {
                out.push_back(call);
            }
        }
        return out;
    }
    // The first record each wait step sent.
    std::vector<std::vector<std::string>> sentFirst() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& call : waits()) {
            // A step that sent no record still yields an empty entry. Dropping it would shift the
            // indexes, and sent[1] would no longer belong to waits()[1].
            out.push_back(call.sent.empty() ? std::vector<std::string>{} : dump(call.sent.front()));
        }
        return out;
    }
    // UNKNOWN is returned both when no signal was given and when the last one was UNKNOWN; a test
    // that has to tell these apart must look at world.finalSignals itself.
    VornReturnCode lastSignal() const {
        return world.finalSignals.empty() ? VornReturnCode(RetCode::VORN_RC_UNKNOWN) : world.finalSignals.back();
    }

    // The same object that the constructor installed, kept here so that a test can read the pauses
    // and set the hook.
    std::shared_ptr<CountingSleeper> sleeper_;
};

// ---------------------------------------------------------------- the scanned code

TEST_F(SecondaryLinkTest, ACodeThatCannotBeALinkIsRefusedBeforeAnythingIsSent) {
    struct Row {
        const char* name;
        // Each row spoils one thing and leaves the rest good: the secret's presence, its encoding,
        // its length (15 is too short, 65 too long), or the scheme, user part or presence of the
        // server address.
        VornCoreInput input;
    } rows[] = {
        {"no secret", code(std::nullopt)},
        {"not Base64", code(std::string("%%%"))},
        {"15 bytes", code(Base64::encode(Bytes(15, 1)))},
        {"65 bytes", code(Base64::encode(Bytes(65, 1)))},
        {"another scheme", code(Base64::encode(secret()), "ftp://a.example/VUX")},
        {"user information", code(Base64::encode(secret()), "https://user@a.example/VUX")},
        {"no server", code(Base64::encode(secret()), "")},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        // Counted after fresh(), since the comparison below is about this row's store: a refused
        // code must leave no identity record behind.
        const auto stored = world.store->getMemory().size();
        // A server is scripted although nothing may reach it. If the check of the code let a row
        // through, the call would show up in world.calls and runsMade.
        codeServer({{}});
        expectRefusedBeforeAnything([&] { scan(row.input); });
        EXPECT_TRUE(world.calls.empty());
        EXPECT_EQ(world.runsMade, 0);
        // The secret must not stay on the link after a refusal, otherwise a later step could work
        // with a value from a code that was turned down.
        EXPECT_FALSE(link().hasLinkSecret());
        EXPECT_EQ(world.store->getMemory().size(), stored);
    }
}

// Follows the values derived from the scanned secret. The first exchange carries just object type
// and method; the room id and ValueK go out with the first wait step.
TEST_F(SecondaryLinkTest, TheProofCarriesTheRoomIdValueKAndValuePK) {
    codeServer({{params({{ObjParam::VOMP_R_STATUS, "OK"}})}, {}});
    EXPECT_TRUE(scan());
    const auto calls = world.exchanges();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].url, kA);
    EXPECT_EQ(calls[0].mode, 1);
    EXPECT_FALSE(calls[0].communication);
    EXPECT_TRUE(calls[0].serverMap);
    ASSERT_EQ(calls[0].sent.size(), 1u);
    EXPECT_EQ(dump(calls[0].sent[0]),
              (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT", "VoPar##Method=VornLocalLink"}));
    // The chain is secret, then valuePK = SHA-256(secret), then valueK = SHA-256(valuePK). Only
    // valueK is in the proof's record; valuePK is what the engine's checks are given, so a value
    // seen on the way does not yield the one before it.
    const Bytes valuePK = sha("SHA256", secret());
    const Bytes valueK = sha("SHA256", valuePK);
    ASSERT_FALSE(waits().empty());
    // The list is compared whole and in order, so a reordered or added parameter fails here. The
    // room id is an HMAC made from the secret and the MEETING_ROOM label, which lets both sides
    // compute the same room without sending the secret.
    EXPECT_EQ(sentFirst().front(),
              (std::vector<std::string>{
                  "VoPar##Method=VornLocalLink", "VoPar##ObjectType=KELMAR###VORN-MGMT",
                  "MeetingRoom##Id=" + Base64::encode(hmac("SHA256", secret(), ProtocolLabels::MEETING_ROOM)),
                  "VSP##ValueK=" + hexOf(valueK), "Synchronize##ReplicaVuxId=sp.source",
                  "Synchronize##ReplicaVuxId=sp.other", "HomeVux##NoReplica"}));
    // Two entries are expected, "out" before "ref", both under the LocalLinkPK label and both with
    // valuePK, not valueK.
    EXPECT_EQ(secondary().antiAttack, (std::vector<std::string>{"out VPO/LocalLinkPK " + hexOf(valuePK) + " 0",
                                                                "ref VPO/LocalLinkPK " + hexOf(valuePK) + " 0"}));
    // The factors must be given the same room id that went to the server, as raw bytes and not as
    // the Base64 text of the record.
    EXPECT_EQ(world.factors.meetingRoomId, OptBytes(hmac("SHA256", secret(), ProtocolLabels::MEETING_ROOM)));
}

// ---------------------------------------------------------------- the answer to the proof

TEST_F(SecondaryLinkTest, TheAnswerToTheProofDecidesHowTheLinkGoesOn) {
    struct Row {
        const char* name;
        std::vector<Param> answer;
        std::optional<bool> verdict;
        RetCode status;
        RetCode signal;
        // Compared with link().getLinkStatus(), which may differ from the engine's status: after a
        // missing or failed verdict the engine holds ADM or MAD while the link status stays
        // UNKNOWN.
        RetCode linkStatus;
        // The code the closing record sends; none when no closing record goes.
        std::optional<std::string> closing;
    } rows[] = {
        {"no verdict", {{ObjParam::VOMP_R_STATUS, "OK"}}, std::nullopt, RetCode::VUX_RC_ADM, RetCode::VORN_RC_ERR, RetCode::VORN_RC_UNKNOWN,
         "ADM"},
        {"a failed verdict", {{ObjParam::VOMP_R_STATUS, "OK"}, {ObjParam::VOMP_SECONDARY_REPLICA}}, false, RetCode::VUX_RC_MAD,
         RetCode::VORN_RC_ERR, RetCode::VORN_RC_UNKNOWN, "MAD"},
        {"the user refused", {{ObjParam::VOMP_R_STATUS, "NAU"}}, true, RetCode::VORN_RC_NAU, RetCode::VORN_RC_ERR, RetCode::VORN_RC_UNKNOWN,
         std::nullopt},
        {"nobody in the room", {{ObjParam::VOMP_R_STATUS, "UMR"}}, true, RetCode::VUX_RC_UMR, RetCode::VORN_RC_ERR, RetCode::VUX_RC_UMR,
         std::nullopt},
        {"no status", {{ObjParam::VOMP_R_CONFIRMATION_ICON, "ab"}}, true, RetCode::VORN_RC_UNKNOWN, RetCode::VORN_RC_ERR,
         RetCode::VORN_RC_UNKNOWN, std::nullopt},
        {"a redirection naming no home", {{ObjParam::VOMP_R_STATUS, "RHM"}}, true, RetCode::VORN_RC_ERR, RetCode::VORN_RC_ERR,
         RetCode::VORN_RC_ERR, std::nullopt},
        {"proved, no role", {{ObjParam::VOMP_R_STATUS, "OK"}}, true, RetCode::VORN_RC_OK, RetCode::VORN_RC_OK, RetCode::VORN_RC_OK,
         std::nullopt},
        {"an empty answer", {}, true, RetCode::VORN_RC_UNKNOWN, RetCode::VORN_RC_UNKNOWN, RetCode::VORN_RC_UNKNOWN, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        // The empty second round answers the closing record or the failure end's message in the
        // rows that send one; the other rows stop after the proof.
        codeServer({{paramsOf(row.answer)}, {}}, row.verdict);
        EXPECT_TRUE(scan());
        EXPECT_EQ(secondary().getStatusVorn(), row.status);
        EXPECT_EQ(lastSignal(), row.signal);
        EXPECT_EQ(link().getLinkStatus(), row.linkStatus);
        const auto sent = sentFirst();
        // A closing record goes out when the proof itself did not hold, and it wins over the
        // peer's status: both such rows carry "OK" in the answer, yet end as ADM and MAD. In the
        // rows where the verdict is good, the peer already knows the outcome it sent.
        if (row.closing) {
            ASSERT_EQ(sent.size(), 2u);
            EXPECT_EQ(sent[1], (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT",
                                                         "Return_Status=" + *row.closing, "VoPar##Method=End##LL"}));
        } else {
            // Only the failure end of the cycles sends once more; a success end and the
            // failures of the answer itself send nothing after the proof.
            EXPECT_EQ(sent.size(), row.signal == RetCode::VORN_RC_UNKNOWN ? 2u : 1u);
        }
        // No shared secret is ever taken from an unproved room.
        EXPECT_FALSE(world.factors.secret);
        // Whatever the outcome, the last dialog shown must be the finish confirmation, so the user
        // is not left on a waiting display.
        EXPECT_EQ(workflow().replicaDialogs.back().code, Msg::FINISH_CONFIRMATION);
    }
}

// Checks how one answer is turned into the link's action and factor flags. Where roles compete,
// the secondary replica wins over the primary one and a recovery wins over a replica; where an
// answer both makes and uses the primary's factor, just the init flag is set.
TEST_F(SecondaryLinkTest, TheRolesAndFlagsOfTheAnswer) {
    struct Row {
        const char* name;
        std::vector<Param> answer;
        ObjParam action;
        // The four flags mirror the link's own getters. mgmtPf is the management side's view and
        // is expected in the two primary verifications that use or make the secondary's factor,
        // not in the secondary verification.
        bool usePrimary, useSecondary, initPrimary, initSecondary, mgmtPf;
    } rows[] = {
        {"both replicas: the secondary wins", {{ObjParam::VOMP_PRIMARY_REPLICA}, {ObjParam::VOMP_SECONDARY_REPLICA}},
         ObjParam::VOMP_SECONDARY_REPLICA, false, false, false, false, false},
        {"a secondary verification that makes the primary's factor",
         {{ObjParam::VOMP_SECONDARY_VERIFICATION}, {ObjParam::VOMP_INIT_PRIMARY_PERSONAL_FACTOR}, {ObjParam::VOMP_USE_PRIMARY_PERSONAL_FACTOR}},
         ObjParam::VOMP_SECONDARY_VERIFICATION, false, false, true, false, false},
        {"a primary verification of the secondary's factor",
         {{ObjParam::VOMP_PRIMARY_VERIFICATION}, {ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR}}, ObjParam::VOMP_PRIMARY_VERIFICATION,
         false, true, false, false, true},
        {"a primary verification making it", {{ObjParam::VOMP_PRIMARY_VERIFICATION}, {ObjParam::VOMP_INIT_SECONDARY_PERSONAL_FACTOR}},
         ObjParam::VOMP_PRIMARY_VERIFICATION, false, false, false, true, true},
        {"recovery after a replica", {{ObjParam::VOMP_PRIMARY_REPLICA}, {ObjParam::VOMP_SECONDARY_RECOVERY}},
         ObjParam::VOMP_SECONDARY_RECOVERY, false, false, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        std::vector<Param> answer = row.answer;
        // The status goes in front so that every row counts as a proved room. Without it the
        // answer would be the "no status" case of the test above, and no role would be taken from
        // it.
        answer.insert(answer.begin(), Param{ObjParam::VOMP_R_STATUS, "OK"});
        // The answer ends the link at once: a break with "BLR" in the first cycle.
        codeServer({{paramsOf(answer)}, {params({{ObjParam::VOMP_R_STATUS, "ERR"}})}, {}});
        // Cleared beforehand, so the action read after the scan can only come from the answer.
        link().setAction(ObjParam::VOMP_UNKNOWN);
        try {
            // The result is ignored and an unsupported step tolerated, because role and flags are
            // set before the cycles of that role begin. The checks below hold even when the link
            // stops early.
            scan();
        } catch (const UnsupportedOperationException&) {
            // a role whose cycles the script does not answer
        }
        EXPECT_EQ(link().getAction(), row.action);
        EXPECT_EQ(link().isUsePrimaryPersonalFactor(), row.usePrimary);
        EXPECT_EQ(link().isUseSecondaryPersonalFactor(), row.useSecondary);
        EXPECT_EQ(link().isInitPrimaryPersonalFactor(), row.initPrimary);
        EXPECT_EQ(link().isInitSecondaryPersonalFactor(), row.initSecondary);
        EXPECT_EQ(mgmt().isUsePf(), row.mgmtPf);
    }
}

// ---------------------------------------------------------------- whole links on the secondary side

TEST_F(SecondaryLinkTest, AReplicaOnTheSecondarySideEndsWithTheReplicaRecorded) {
    // Scripts the acknowledgement of the replica factor. Without it a "COR" from the peer is
    // refused as unsupported for a replica, as the steps tests further down show.
    factors().rfAck = true;
    // The same bytes are sent in the answer to the proof and again in the room's confirmation, and
    // the link must end up holding them.
    const Bytes icon{1, 2, 3, 4, 5};
    // The script walks one full replica: the proof is accepted with role and icon, "MRR" confirms
    // the room with the icon, two "COR" answers follow for the factor steps, and "OK" closes. The
    // empty round leaves room for one more step.
    codeServer({
        {action(MGMT, ObjMethod::VOM_VORN_LOCAL_LINK,
                {{ObjParam::VOMP_R_STATUS, "OK"}, {ObjParam::VOMP_SECONDARY_REPLICA}, {ObjParam::VOMP_R_CONFIRMATION_ICON, std::nullopt,
                                                                         std::nullopt, icon}})},
        {params({{ObjParam::VOMP_R_STATUS, "MRR"}, {ObjParam::VOMP_R_CONFIRMATION_ICON, std::nullopt, std::nullopt, icon}})},
        {params({{ObjParam::VOMP_R_STATUS, "COR"}})},
        {params({{ObjParam::VOMP_R_STATUS, "COR"}})},
        {params({{ObjParam::VOMP_R_STATUS, "OK"}})},
        {},
    });
    EXPECT_TRUE(scan());
    EXPECT_EQ(secondary().getStatusVorn(), RetCode::VORN_RC_OK);
    EXPECT_EQ(lastSignal(), RetCode::VORN_RC_OK);
    EXPECT_EQ(link().getLinkStatus(), RetCode::VORN_RC_OK);
    EXPECT_EQ(link().getState(), State::OIS_FINISHED);
    EXPECT_EQ(link().getConfirmationIcon(), OptBytes(icon));
    EXPECT_TRUE(logged("beginReplicaLfVerification sp.link"));
    EXPECT_TRUE(logged("confirmLfVerificationSuccess"));
    EXPECT_TRUE(logged("setReplicaVuxSpid sp.link LocalReplicaPrimaryVorn"));
    EXPECT_TRUE(logged("confirmReplicaFactor"));
    EXPECT_TRUE(logged("doPrepareFinalRfSynchronization sp.link"));
    EXPECT_FALSE(logged("recallReplicaFactor"));
    // The first poll told the server the user's servers and asked for the room's confirmation ("MRC").
    const auto calls = waits();
    // Stops here if the link ended early; calls[1] and the two records read from it would
    // otherwise be indexed past the end.
    ASSERT_GE(calls.size(), 3u);
    ASSERT_EQ(calls[1].sent.size(), 2u);
    EXPECT_EQ(names(calls[1].sent[0]).back(), "VoPar##ObjectType");
    // The status request is a record of its own behind the list of servers. The room is asked with
    // "MRC", and the script's "MRR" is the reply to it.
    EXPECT_EQ(dump(calls[1].sent[1]), (std::vector<std::string>{"VoPar##Method=VornLocalLink",
                                                                "VoPar##ObjectType=KELMAR###VORN-MGMT",
                                                                "Return_Status=MRC"}));
    EXPECT_EQ(text(secondary().getSpid()), "sp.link");
}

TEST_F(SecondaryLinkTest, ABreakFromTheOtherSideEndsThePrimarySideRoundsAndRecalls) {
    struct Row {
        const char* name;
        std::vector<Param> breakRecord;
        // The answer of the round after the break's.
        std::vector<Param> next;
        RetCode end;
        // Rounds after the break's.
        std::size_t later;
    } rows[] = {
        {"BLR", {{ObjParam::VOMP_BREAK_REPLICA}, {ObjParam::VOMP_R_STATUS, "BLR"}}, {}, RetCode::VORN_RC_BLR, 0},
        {"another code", {{ObjParam::VOMP_BREAK_REPLICA}, {ObjParam::VOMP_R_STATUS, "ULF"}}, {}, RetCode::VORN_RC_ULF, 0},
        // A break is never a success: a code that would say one ends it as broken.
        {"OK", {{ObjParam::VOMP_BREAK_REPLICA}, {ObjParam::VOMP_R_STATUS, "OK"}}, {}, RetCode::VORN_RC_BLR, 0},
        {"AU", {{ObjParam::VOMP_BREAK_REPLICA}, {ObjParam::VOMP_R_STATUS, "AU"}}, {}, RetCode::VORN_RC_BLR, 0},
        {"COR", {{ObjParam::VOMP_BREAK_REPLICA}, {ObjParam::VOMP_R_STATUS, "COR"}}, {}, RetCode::VORN_RC_BLR, 0},
        {"FLS", {{ObjParam::VOMP_BREAK_REPLICA}, {ObjParam::VOMP_R_STATUS, "FLS"}}, {}, RetCode::VORN_RC_BLR, 0},
        {"RLI", {{ObjParam::VOMP_BREAK_REPLICA}, {ObjParam::VOMP_R_STATUS, "RLI"}}, {}, RetCode::VORN_RC_BLR, 0},
        // A break that names no code ends nothing: the rounds go on, and the
        // other side's end in the next answer ends them as its failure.
        {"no code", {{ObjParam::VOMP_BREAK_REPLICA}}, {{ObjParam::VOMP_BREAK_REPLICA}, {ObjParam::VOMP_R_STATUS, "BLR"}},
         RetCode::VORN_RC_BLR, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        // VOMP_PRIMARY_REPLICA in the answer to the proof puts this secondary installation into
        // the primary-side rounds. The break arrives as a second record behind an "OK" record, so
        // the link has to look past the first status to see it.
        codeServer({{params({{ObjParam::VOMP_R_STATUS, "OK"}, {ObjParam::VOMP_PRIMARY_REPLICA}})},
                    {params({{ObjParam::VOMP_R_STATUS, "OK"}}), paramsOf(row.breakRecord)},
                    {params({{ObjParam::VOMP_R_STATUS, "OK"}}), paramsOf(row.next)},
                    {}});
        EXPECT_TRUE(scan());
        // By the time of the break the replica factor may have been started here, so every row
        // must take it back, also the one whose break names no code.
        EXPECT_TRUE(logged("recallReplicaFactor"));
        EXPECT_EQ(link().getState(), State::OIS_FINISHED);
        EXPECT_EQ(link().getLinkStatus(), row.end);
        EXPECT_EQ(lastSignal(), row.end);
        // A broken link is no replica: nothing recorded, nothing confirmed.
        EXPECT_FALSE(logged("confirmReplicaFactor"));
        // The proof, the round of the break, the later ones, and the failure end's message.
        EXPECT_EQ(waits().size(), 3 + row.later);
    }
}

// The whole secondary side in the primary-side role, with the user's code
// kept by the server and none here: the other side verifies it first, and
// while this side waits its working display says the code is entered on the
// other device; the word goes when the rounds end, however they end.
TEST_F(SecondaryLinkTest, WaitingInThePrimarySideRoundsSaysTheCodeIsEnteredOnTheOtherDevice) {
    // Builds a new record per call, so that rounds and rows do not share one object that a run
    // might change.
    const auto ok = [] { return params({{ObjParam::VOMP_R_STATUS, "OK"}}); };
    struct Row {
        const char* name;
        std::vector<NestedScript::Records> rounds;  // after the answer to the proof
        // The wait after which the user recalls the link (the answer to the proof is 0).
        std::optional<std::int32_t> recallAfter = std::nullopt;
        bool codeHere = false;
        bool serverKeepsCode = true;
        // The calls that switch the word on and off, in order. {true, false} means it came up once
        // and went once; the rows where the user has a code here, or the server keeps none, expect
        // an empty list.
        std::vector<bool> told{true, false};
        bool linked = false;
    };
    const std::vector<Row> rows = {
        {"the other side verified", {{ok()}, {params({{ObjParam::VOMP_R_STATUS, "COR"}})}, {ok()}, {}}, std::nullopt, false,
         true, {true, false}, true},
        {"the other side failed", {{ok()}, {ok()}, {params({{ObjParam::VOMP_R_STATUS, "BLR"}})}, {}}},
        {"the other side broke the link", {{ok()}, {ok(), paramsOf({{ObjParam::VOMP_BREAK_REPLICA}, {ObjParam::VOMP_R_STATUS, "BLR"}})}, {}}},
        {"the user recalled", {{ok()}, {ok()}, {}}, 2},
        {"a code of its own", {{ok()}, {ok()}, {params({{ObjParam::VOMP_R_STATUS, "BLR"}})}, {}}, std::nullopt, true, true, {}},
        {"no code kept", {{ok()}, {ok()}, {params({{ObjParam::VOMP_R_STATUS, "BLR"}})}, {}}, std::nullopt, false, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        factors().rfAck = true;
        factors().personalFactorAvailable = row.codeHere;
        // Reset by hand, because the "the user recalled" row switches it on during its run and the
        // rows after it must not start recalled.
        workflow().recall = false;
        // The answer to the proof is put in front of the row's rounds, which shifts them by one:
        // the row's first round is wait 1, and recallAfter = 2 hits its second.
        std::vector<NestedScript::Records> rounds = {{params({{ObjParam::VOMP_R_STATUS, "OK"}, {ObjParam::VOMP_PRIMARY_REPLICA}})}};
        rounds.insert(rounds.end(), row.rounds.begin(), row.rounds.end());
        std::vector<std::shared_ptr<VornCoreActionRecord>> first = {opening()};
        // VO_PROF_LF_STATUS "OK" in the opening is how this side learns that the server keeps the
        // user's code. The row "no code kept" leaves it out, and the word must then stay away.
        if (row.serverKeepsCode) {
            first = {opening({{ObjParam::VO_PROF_LF_STATUS, "OK"}})};
        }
        server(kA, NestedScript()
                       .provider("sp.link")
                       .answers(std::move(first))
                       .waitRounds(std::move(rounds))
                       .onExchange([](ScriptedRun& r) {
                           r.engine().verdicts["VPO/LocalLinkPK"] = true;
                           // Lets the object synchronisation answer for the verification, so the
                           // row that succeeds needs no factor verification to be scripted.
                           r.engine().objectUpdateStatus = RetCode::VORN_RC_OK;
                       })
                       .onWait([this, at = row.recallAfter](ScriptedRun&, std::int32_t wait) {
                           // Raised while the given wait is being answered, so the link notices it
                           // afterwards between two rounds, as it would with a user who acts
                           // during a wait.
                           if (at && wait == *at) {
                               workflow().recall = true;
                           }
                       }));
        EXPECT_TRUE(scan());
        EXPECT_EQ(workflow().otherCodeWaits, row.told);
        EXPECT_EQ(lastSignal() == RetCode::VORN_RC_OK, row.linked) << lastSignal().getValue();
    }
}

// Covers an object update whose status already settles the factor's verification. What the server
// was told and how the link ends locally must agree, though the codes may differ: for KO the
// server reads BLR with Prof_LfStatus=KO, while the local signal is KO.
TEST_F(SecondaryLinkTest, AnObjectSynchronisationThatAnswersForTheVerificationEndsAsWhatItTold) {
    struct Row {
        const char* sync;
        // What this installation reports for the received objects, in its closing.
        std::vector<std::string> told;
        RetCode signal;
        bool replica;
    } rows[] = {
        // "OK" went to the server: the link ends as that success, the replica recorded.
        {"OK", {"Return_Status=OK", "Prof_LfStatus=OK"}, RetCode::VORN_RC_OK, true},
        {"KO", {"Break##Replica", "Return_Status=BLR", "Prof_LfStatus=KO"}, RetCode::VORN_RC_KO, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sync);
        fresh();
        factors().rfAck = true;
        const RetCode sync = RetCode::create(std::string_view(row.sync));
        server(kA, NestedScript()
                       .provider("sp.link")
                       .answers({opening()})
                       .waitRounds({{params({{ObjParam::VOMP_R_STATUS, "OK"}, {ObjParam::VOMP_PRIMARY_REPLICA}})},
                                    {params({{ObjParam::VOMP_R_STATUS, "COR"}})},
                                    {params({{ObjParam::VOMP_R_STATUS, "OK"}})},
                                    {}})
                       .onExchange([sync](ScriptedRun& r) {
                           r.engine().verdicts["VPO/LocalLinkPK"] = true;
                           // Set for the whole run. In this script it comes into play once the
                           // peer's "COR" in the second round starts this side's own verification.
                           r.engine().objectUpdateStatus = sync;
                       }));
        EXPECT_TRUE(scan());
        const auto sent = sentFirst();
        // sent[0] is the proof and sent[1] the round answered with "COR"; sent[2] is then the
        // message that closes this side's verification.
        ASSERT_GE(sent.size(), 3u);
        // What it told, in order, in the message that closed its verification.
        auto at = sent[2].begin();
        for (const auto& line : row.told) {
            // The search goes on from the last hit, which checks order while allowing other lines
            // in between. Once a line is not found the position stays at the end, so the lines
            // after it are reported as well.
            at = std::find(at, sent[2].end(), line);
            EXPECT_NE(at, sent[2].end()) << line << " in " << ::testing::PrintToString(sent[2]);
        }
        // No verification of the factor: the synchronisation answered for it.
        EXPECT_FALSE(logged("beginReplicaLfVerification sp.link"));
        EXPECT_EQ(lastSignal(), row.signal);
        EXPECT_EQ(logged("confirmReplicaFactor"), row.replica);
        EXPECT_EQ(link().getState(), State::OIS_FINISHED);
    }
}

// The direction parameter may come with the room's confirmation, with the answer to the first
// verification, or with the answer to the reported outcome. Each row puts it in just one of the
// three, and the result must be the same.
TEST_F(SecondaryLinkTest, EveryAnswerOfTheRoomsConfirmationMayNameTheReplicasDirection) {
    const Bytes icon{1, 2, 3, 4, 5};
    const Param direction{ObjParam::VOMP_AUTOMATIC_REPLICA_DIRECTION, "PrimaryReplica"};
    const Param withIcon{ObjParam::VOMP_R_CONFIRMATION_ICON, std::nullopt, std::nullopt, icon};
    struct Row {
        const char* name;
        std::vector<Param> poll;
        std::vector<Param> verified;
        std::vector<Param> reported;
    } rows[] = {
        {"the room's confirmation", {{ObjParam::VOMP_R_STATUS, "MRR"}, withIcon, direction}, {{ObjParam::VOMP_R_STATUS, "OK"}},
         {{ObjParam::VOMP_R_STATUS, "COR"}}},
        {"the answer to the first verification", {{ObjParam::VOMP_R_STATUS, "MRR"}, withIcon},
         {{ObjParam::VOMP_R_STATUS, "OK"}, direction}, {{ObjParam::VOMP_R_STATUS, "COR"}}},
        {"the answer to the outcome", {{ObjParam::VOMP_R_STATUS, "MRR"}, withIcon}, {{ObjParam::VOMP_R_STATUS, "OK"}},
         {{ObjParam::VOMP_R_STATUS, "COR"}, direction}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        factors().rfAck = true;
        // The replica factor needs its second step: the first one answers "DLV".
        factors().replicaVerify1 = RetCode::VORN_RC_DLV;
        codeServer({{action(MGMT, ObjMethod::VOM_VORN_LOCAL_LINK,
                            {{ObjParam::VOMP_R_STATUS, "OK"}, {ObjParam::VOMP_SECONDARY_REPLICA}, withIcon})},
                    {paramsOf(row.poll)},
                    {paramsOf(row.verified)},
                    {paramsOf(row.reported)},
                    {params({{ObjParam::VOMP_R_STATUS, "COR"}})},
                    {}});
        // Makes sure the flag starts out false, so that the true below is the work of this row's
        // answers.
        EXPECT_FALSE(link().isTargetVornRf());
        // The result is not checked, as the row is about the direction taken from the answers and
        // not about how the link ends.
        scan();
        // "PrimaryReplica" on the secondary installation: it is the target of the replica factor.
        EXPECT_TRUE(link().isTargetVornRf());
    }
    factors().replicaVerify1.reset();
}

TEST_F(SecondaryLinkTest, TheFinalFactorUpdateFollowsOnlyARunThatHasAnIdentity) {
    // The link's server answered: the run has the identity there, and its factors get the final update.
    codeServer({{params({{ObjParam::VOMP_R_STATUS, "OK"}})}, {}});
    EXPECT_TRUE(scan());
    EXPECT_TRUE(logged("finalLfUpdate sp.link"));
    // The server could not be reached: the run holds no identity, and no update is made.
    fresh();
    // Replaces the answering server with one that fails, so the opening brings no identity. scan()
    // still returns true, and the failure shows as the status SCE.
    server(kA, NestedScript::failing());
    EXPECT_TRUE(scan());
    EXPECT_EQ(secondary().getStatusVorn(), RetCode::VORN_RC_SCE);
    EXPECT_FALSE(secondary().getActSecIdRecord());
    for (const auto& line : world.factorLog) {
        // rfind with position 0 tests for the prefix alone, so an update for whichever server name
        // would be caught, not just one for sp.link.
        EXPECT_NE(line.rfind("finalLfUpdate", 0), 0u) << line;
    }
}

// A link whose identity the server made in place and that then fails
// withdraws that identity with the commands its server pushed during the
// link, and tells the workflow which server's went and whether they were
// the last of it (then its services go too). What the store held before
// stays: another server's, and the server's own, also as the equal copies a
// store holds once it read its file again.
TEST_F(SecondaryLinkTest, AFailedLinkWithdrawsOnlyTheCommandsItsServerPushedDuringIt) {
    // Makes a new object per call with a fixed value, so two controls differ by server and id.
    // Identity of the object is not what the withdrawal may go by, as the "read again" row shows.
    const auto control = [](const char* spid, const char* id) {
        auto set = std::make_shared<BrowserControlSet>();
        set->setBcSpid(chars(spid));
        set->setBcId(std::string(id));
        set->setBcValue(std::string("{type=\"WORKSPACE\",url=\"https://w.example\"}"));
        return set;
    };
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, const char*>> before;  // spid, id
        bool readAgain;  // the store reads its file during the link
        std::vector<std::string> told;
    } rows[] = {
        {"nothing before", {}, false, {"sp.link last"}},
        {"another server's before", {{"other.example", "w"}}, false, {"sp.link last"}},
        {"its own before", {{"sp.link", "old"}}, false, {"sp.link"}},
        {"its own before, read again", {{"sp.link", "old"}}, true, {"sp.link"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        std::vector<std::string> expected;
        for (const auto& [spid, id] : row.before) {
            world.store->getBrowserControl().push_back(control(spid, id));
            // What the store held before the link is also what must be left after it, in the same
            // order and written as "spid id".
            expected.push_back(std::string(spid) + " " + id);
        }
        const bool readAgain = row.readAgain;
        server(kA, NestedScript()
                       .provider("sp.link")
                       .answers({opening()})
                       .waitRounds({{paramsOf({{ObjParam::VOMP_R_STATUS, "UMR"}})}, {}})
                       .onExchange([&, readAgain](ScriptedRun& r) {
                           // The server made the identity in place: it joined the store.
                           r.directInit = true;
                           // The identity joins the store only if no record for its server is
                           // there yet, so a second exchange would not add it twice.
                           if (const auto made = r.engine().getActSecIdRecord();
                               made && !r.getMemory().findRecord(made->getSpid(), world.index)) {
                               r.getMemory().addRecord(made);
                           }
                           r.engine().verdicts["VPO/LocalLinkPK"] = true;
                           auto& controls = world.store->getBrowserControl();
                           // Swaps the held controls for equal copies before the new one is
                           // pushed. A withdrawal that compared pointers taken at the start of the
                           // link would no longer recognise "old" as one held before and would
                           // remove it.
                           if (readAgain) {
                               for (auto& held : controls) {
                                   held = std::make_shared<BrowserControlSet>(*held);
                               }
                           }
                           // Stands for a command the server pushed during the link. It is the one
                           // entry that must be gone afterwards.
                           controls.push_back(control("sp.link", "new"));
                       }));
        EXPECT_TRUE(scan());
        EXPECT_EQ(secondary().getStatusVorn(), RetCode::VUX_RC_UMR);
        std::vector<std::string> left;
        for (const auto& held : world.store->getBrowserControl()) {
            left.push_back(VornCoreChars::toUtf8(held->getBcSpid()).value_or("") + " " + held->getBcId().value_or(""));
        }
        EXPECT_EQ(left, expected);
        // "last" is expected when no control of this server remains. With "old" of sp.link kept
        // the word is absent; a remaining control of other.example does not count, so that row
        // still says "last".
        EXPECT_EQ(workflow().withdrawnControls, row.told);
    }
}

TEST_F(SecondaryLinkTest, ARoomThatNeverConfirmsEndsAtTheRoundCapWithMet) {
    // Small enough to count the messages by hand. The fixture's destructor sets the cap back to
    // the default.
    Rules::setLinkRoundCap(5);
    factors().replicaFactor = true;
    // The room answers nothing: the polls go on until the link's own cap.
    codeServer({{params({{ObjParam::VOMP_R_STATUS, "OK"}, {ObjParam::VOMP_SECONDARY_REPLICA}})}, {}});
    EXPECT_TRUE(scan());
    EXPECT_EQ(secondary().getStatusVorn(), RetCode::VUX_RC_MET);
    // A replica that timed out is not confirmed.
    EXPECT_FALSE(logged("confirmReplicaFactor"));
    EXPECT_EQ(lastSignal(), RetCode::VUX_RC_MET);
    EXPECT_EQ(link().getLinkStatus(), RetCode::VUX_RC_MET);
    // The timeout must also take back the replica factor that was begun; leaving it would keep
    // half a replica on this installation.
    EXPECT_TRUE(logged("recallReplicaFactor"));
    // The proof, five polls, and the end that tells the server.
    const auto sent = sentFirst();
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent.back(), (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT", "Return_Status=MET",
                                                     "VoPar##Method=End##LL"}));
}

TEST_F(SecondaryLinkTest, ARoomThatNeverConfirmsEndsAtTheDeadlineWithMet) {
    // Each pause moves the clock on by a second; the deadline passes long before the round cap.
    const auto clock = std::make_shared<FakeClock>(1'000'000);
    // Puts clock and deadline back when the test ends, also when the ASSERT below returns early.
    // Both are static and unknown to the fixture's destructor.
    struct Restore {
        ~Restore() {
            Clock::ref.set(nullptr);
            Rules::setLinkDeadlineMillis(Rules::DEFAULT_LINK_DEADLINE_MILLIS);
        }
    } restore;
    Clock::ref.set(clock);
    // With pauses of 1000 ms the clock has moved 3000 after the third pause, still under 3500, so
    // a third poll goes out. The fourth pause brings it to 4000 and the link ends instead of
    // polling again.
    Rules::setLinkDeadlineMillis(3'500);
    // Time passes only through this hook, so the count of polls does not depend on the machine's
    // speed. It refers to the local clock and is meant for this test body alone.
    sleeper_->during = [&] { clock->advance(1'000); };
    factors().replicaFactor = true;
    // The room asks for a pause between its polls.
    codeServer({{params({{ObjParam::VOMP_R_STATUS, "OK"}, {ObjParam::VOMP_SECONDARY_REPLICA}})}, {}}, true,
               {action(MGMT, ObjMethod::VOM_VORN_LOCAL_LINK,
                       {{ObjParam::VO_PROF_HASH_ALGORITHM, "SHA-256"},
                        {ObjParam::VO_PAR_WAITING_DELAY, "1"},
                        {ObjParam::VO_PROF_NAME_ALGORITHM, "HmacSHA256"},
                        {ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"}})});
    EXPECT_TRUE(scan());
    EXPECT_EQ(secondary().getStatusVorn(), RetCode::VUX_RC_MET);
    EXPECT_EQ(link().getLinkStatus(), RetCode::VUX_RC_MET);
    EXPECT_EQ(lastSignal(), RetCode::VUX_RC_MET);
    EXPECT_FALSE(logged("confirmReplicaFactor"));
    EXPECT_TRUE(logged("recallReplicaFactor"));
    // The proof, three polls (the fourth pause passed the deadline), and the end that tells the server.
    const auto sent = sentFirst();
    // The profile's delay of "1" turns into pauses of 1000 ms, so the delay is in seconds. Four
    // pauses but three polls show that the deadline is checked after a pause and before the next
    // message.
    EXPECT_EQ(sleeper_->pauses, (std::vector<std::int64_t>{1000, 1000, 1000, 1000}));
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent.back(), (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT", "Return_Status=MET",
                                                     "VoPar##Method=End##LL"}));
}

// Uses two real threads: the link waits in this one while the other recalls. A delay of 600000
// shows that the link ends through the wake-up and not because the pause ran out.
TEST_F(SecondaryLinkTest, ARecallFromAnotherThreadWakesTheWaitAndEndsTheLink) {
    workflow().recallWakes = true;
    // A sleeper that really blocks on the wake-up, with a bound that fails the test instead of hanging.
    class BlockingSleeper : public Sleeper {
    public:
        void sleepMillis(std::int64_t) override {}
        bool sleepInterruptibly(std::int64_t, SleepInterrupt& interrupt) override {
            // Set before the wait starts, so the other thread may recall a moment before waitFor
            // is entered. The test therefore also needs the interrupt to keep an early raise; a
            // lost one would end in timedOut after 20 seconds.
            entered = true;
            const bool woken = interrupt.waitFor(20'000);
            if (!woken) {
                timedOut = true;
            }
            return woken;
        }
        // Atomic because the test thread writes it while the user thread spins on it.
        std::atomic<bool> entered{false};
        std::atomic<bool> timedOut{false};
    };
    auto blocking = std::make_shared<BlockingSleeper>();
    VornCoreMath::sleeper.set(blocking);
    codeServer({{params({{ObjParam::VOMP_R_STATUS, "OK"}, {ObjParam::VOMP_SECONDARY_VERIFICATION}, {ObjParam::VO_PAR_WAITING_DELAY, "600000"}})},
                {params({{ObjParam::VOMP_R_STATUS, "UMR"}})}},
               true, {opening({})});
    // The opening's delay is the one the cycles pause.
    world.servers[kA].front().answer = {action(MGMT, ObjMethod::VOM_VORN_LOCAL_LINK,
                                               {{ObjParam::VO_PROF_HASH_ALGORITHM, "SHA-256"},
                                                {ObjParam::VO_PAR_WAITING_DELAY, "600000"},
                                                {ObjParam::VO_PROF_NAME_ALGORITHM, "HmacSHA256"},
                                                {ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"}})};
    std::thread user([&] {
        // Recalling before the link is in its pause would test the check between rounds and not
        // the wake-up, so the thread holds back until the sleeper is entered.
        while (!blocking->entered) {
            std::this_thread::yield();
        }
        workflow().recallNow();
    });
    bool result = false;
    try {
        result = scan();
    } catch (...) {
        // The thread must be joined before the exception leaves, since destroying a joinable
        // std::thread ends the whole program.
        user.join();
        throw;
    }
    user.join();
    EXPECT_TRUE(result);
    // Without this check a pause that merely ran into its 20 second bound could be taken for a
    // wake-up.
    EXPECT_FALSE(blocking->timedOut);
    EXPECT_EQ(secondary().getStatusVorn(), RetCode::VORN_RC_NAU);
    EXPECT_EQ(link().getLinkStatus(), RetCode::VORN_RC_NAU);
    EXPECT_TRUE(logged("recallReplicaFactor"));
    EXPECT_EQ(sentFirst().back(), (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT",
                                                            "Return_Status=NAU", "VoPar##Method=End##LL"}));
}

TEST_F(SecondaryLinkTest, ARedirectionContinuesAtTheReplicaHomeWithTheSameCore) {
    // "RHM" names the replica home by server id and address. Without that parameter the same
    // status ends the link as an error, as the table of answers above shows.
    codeServer({{params({{ObjParam::VOMP_R_STATUS, "RHM"}, {ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID, "sp.home", kHome},
                         {ObjParam::VOMP_SECONDARY_REPLICA}})}});
    server(kHome, NestedScript().provider("sp.home").answers({params({{ObjParam::VOMP_R_STATUS, "OK"}})}).waitRounds({{}}));
    // Gives this installation an identity at the home, so the moved link has something to run with
    // there.
    identity("sp.home", std::string(kHome));
    try {
        scan();
    } catch (const UnsupportedOperationException&) {
        // the primary steps at the home need more of a script than this test gives
    }
    const auto calls = world.exchanges();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].url, kHome);
    EXPECT_EQ(calls[1].mode, 1);
    EXPECT_FALSE(calls[1].communication);
    EXPECT_EQ(dump(calls[1].sent.at(0)),
              (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT", "VoPar##Method=VornMovedLocalLink",
                                        "SecondaryReplica"}));
    // The second exchange goes to another server, yet no second run is made: the core that opened
    // the link is taken along, with what it already holds.
    EXPECT_EQ(world.runsMade, 1);
    EXPECT_EQ(link().getReplicaHomeVuxUrl(), std::optional<std::string>(kHome));
    // After the move this installation counts as the primary side at the home, although it began
    // as the secondary one that scanned the code.
    EXPECT_FALSE(link().isSecondaryVorn());
}

// The moved link at the replica home stops between two rounds, out of rounds
// or recalled by the user, in the round that would answer the room's proof
// ("OK"): the home is told the stop alone, as the moved link's rounds send a
// status. Beside that "OK" the home would read the "OK" and go on.
TEST_F(SecondaryLinkTest, AMovedLinkThatStopsTellsTheHomeItsEndAlone) {
    struct Row {
        const char* name;
        bool recalls;
        const char* code;
    } rows[] = {{"out of rounds", false, "MET"}, {"recalled", true, "NAU"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        // The two rows stop at the same point by different means: one by a cap of 2, the other by
        // a recall under the default cap.
        workflow().recall = false;
        // Two rounds: the room's opening, then the proof the room asks for.
        Rules::setLinkRoundCap(row.recalls ? Rules::DEFAULT_LINK_ROUND_CAP : 2);
        codeServer({{params({{ObjParam::VOMP_R_STATUS, "RHM"}, {ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID, "sp.home", kHome},
                             {ObjParam::VOMP_SECONDARY_REPLICA}})}});
        // The room proves itself with the next value in the chain: the answer carries
        // SHA-256(valueK), where valueK is the secret hashed twice.
        const Bytes valueK = sha("SHA-256", sha("SHA-256", secret()));
        server(kHome, NestedScript()
                          .provider("sp.home")
                          .answers({opening({{ObjParam::VO_PAR_WAITING_MESSAGE, "XW"}})})
                          .waitRounds({{params({{ObjParam::VOMP_R_STATUS, "OK"}})},
                                       {params({{ObjParam::VOMP_R_STATUS, "OK"},
                                                {.name = ObjParam::VOMP_VSP_SUCCESSOR_K, .bytes = sha("SHA-256", valueK)}})}})
                          .onWait([this, recalls = row.recalls](ScriptedRun& r, std::int32_t round) {
                              // Rounds at the home count from 0, so this is the second one, which
                              // carries the room's proof. The verdict has to be in place before
                              // the link reads that answer.
                              if (round == 1) {
                                  r.engine().verdicts["VPO/LocalLinkK"] = true;
                                  // The user recalls while the proof's answer is on its way.
                                  workflow().recall = recalls;
                              }
                          }));
        identity("sp.home", std::string(kHome));
        EXPECT_TRUE(scan());
        std::vector<NestedCall> calls;
        // waits() also holds the proof sent to the code's server before the move, so the calls are
        // filtered by address before they are counted.
        for (const auto& call : waits()) {
            if (call.url == kHome) {
                calls.push_back(call);
            }
        }
        // The room's opening, the round that brings the proof's verdict, the end.
        ASSERT_EQ(calls.size(), 3u);
        // One record and no more: a second one with the prepared "OK" next to the stop is just
        // what must not go out.
        ASSERT_EQ(calls[2].sent.size(), 1u);
        // The status the home reads.
        EXPECT_EQ(calls[2].sent.front().getExtObjectStatus(ObjParam::VOMP_R_STATUS),
                  RetCode::create(std::optional<std::string_view>(row.code)));
        EXPECT_EQ(dump(calls[2].sent.front()),
                  (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT", std::string("Return_Status=") + row.code,
                                            "VoPar##Method=VornMovedLocalLink"}));
        EXPECT_EQ(link().getLinkStatus(), RetCode::create(std::optional<std::string_view>(row.code)));
        EXPECT_EQ(lastSignal(), RetCode::create(std::optional<std::string_view>(row.code)));
    }
}

// ---------------------------------------------------------------- the steps, through the fixture's run

class SecondaryStepsTest : public LocalLinkFixture {
protected:
    // Supplies what a preceding exchange would have left in the engine: the active identity, the
    // secondary's server id and a wait control. The delay of 0 keeps a step from asking for a
    // pause.
    SecondaryStepsTest() {
        engine().setActSecIdRecord(mePtr());
        engine().setSecSpid(me().getSpid());
        auto wait = std::make_shared<VornCoreWaitControlRecord>();
        wait->setDelay(0);
        engine().setWaitingControl(wait);
    }
    // Puts the link right before one step. The old exchange is cleared before the answer is
    // loaded, so a reply or request left by an earlier call is neither read by the step nor
    // compared by the test.
    void at(State state, ObjParam action, std::vector<Param> answer) {
        link().setState(state);
        link().setAction(action);
        engine().clearExchange();
        request({paramsOf(answer)});
    }
    std::vector<std::string> replyLines() {
        // Some rounds answer nothing, and an empty list lets a row state that; reply() is asked
        // only when there is an output.
        return engine().outputs().empty() ? std::vector<std::string>{} : dump(reply());
    }
};

// One round of the secondary side for one peer status. Failures end the loop, with the peer's BLR
// read as KO here; "AU" is answered with WFC; an "OK" finishes once the factor's acknowledgement
// is there and is otherwise answered with WFC.
TEST_F(SecondaryStepsTest, TheSecondarySideRoundsByThePeerStatus) {
    struct Row {
        const char* status;
        std::optional<bool> loop;  // none: the unsupported-feature error
        RetCode engineStatus;
        State after;
        std::vector<std::string> reply;
        bool ack = false;
    } rows[] = {
        {"BLR", false, RetCode::VORN_RC_KO, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, {}},
        {"URM", false, RetCode::VORN_RC_URM, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, {}},
        {"MET", false, RetCode::VUX_RC_MET, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, {}},
        {"MCT", false, RetCode::VUX_RC_MCT, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, {}},
        {"AU", true, RetCode::VORN_RC_WFC, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT,
         {"Return_Status=WFC", "VoPar##Method=VornLocalLink", "VoPar##ObjectType=KELMAR###VORN-MGMT"}},
        {"COR", true, RetCode::VORN_RC_OK, State::OIS_DO_FINISH,
         {"Return_Status=OK", "VoPar##Method=VornLocalLink", "VoPar##ObjectType=KELMAR###VORN-MGMT"}, true},
        {"OK", true, RetCode::VORN_RC_UNKNOWN, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT,
         {"Return_Status=WFC", "VoPar##Method=VornLocalLink", "VoPar##ObjectType=KELMAR###VORN-MGMT"}},
        {"OK", true, RetCode::VORN_RC_UNKNOWN, State::OIS_DO_FINISH,
         {"Return_Status=OK", "VoPar##Method=VornLocalLink", "VoPar##ObjectType=KELMAR###VORN-MGMT"}, true},
        {"RFC", true, RetCode::VORN_RC_UNKNOWN, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, {}},
        {"ICF", std::nullopt, RetCode::VORN_RC_UNKNOWN, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.status) + (row.ack ? " with the acknowledgement" : ""));
        fresh();
        // fresh() builds a new world, so the identity set in the constructor no longer applies and
        // has to be made and given to the new engine again.
        identity_ = runIdentity("sp.source");
        engine().setActSecIdRecord(mePtr());
        factors().rfAck = row.ack;
        at(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, ObjParam::VOMP_SECONDARY_VERIFICATION,
           {{ObjParam::VOMP_R_STATUS, row.status}});
        // A row without a loop value expects the refusal, and leaving here also keeps the empty
        // optional from being read below.
        if (!row.loop) {
            expectRefusedBeforeAnything([&] { link().secondaryAwaitSyncResult(*run); });
            continue;
        }
        EXPECT_EQ(link().secondaryAwaitSyncResult(*run), *row.loop);
        EXPECT_EQ(engine().getStatusVorn(), row.engineStatus);
        EXPECT_EQ(link().getState(), row.after);
        EXPECT_EQ(replyLines(), row.reply);
    }
}

// Two refusals of the same step. "COR" in the right state but without the factor's acknowledgement
// is unsupported for a replica; "AU", accepted in the right state, is refused when the link is
// still in OIS_INIT.
TEST_F(SecondaryStepsTest, AConfirmedReplicaWithoutItsAcknowledgementIsRefused) {
    at(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, ObjParam::VOMP_SECONDARY_REPLICA, {{ObjParam::VOMP_R_STATUS, "COR"}});
    expectUnsupported([&] { link().secondaryAwaitSyncResult(*run); });
    at(State::OIS_INIT, ObjParam::VOMP_SECONDARY_REPLICA, {{ObjParam::VOMP_R_STATUS, "AU"}});
    expectRefusedBeforeAnything([&] { link().secondaryAwaitSyncResult(*run); });
}

TEST_F(SecondaryStepsTest, TheEndTakesTheLastStatusAndClearsTheWait) {
    at(State::OIS_DO_FINISH, ObjParam::VOMP_SECONDARY_REPLICA, {{ObjParam::VOMP_R_STATUS, "COR"}});
    engine().setStatusVorn(RetCode::VORN_RC_OK);
    EXPECT_FALSE(link().secondaryLocalLinkEnd(*run));
    // The peer's last status replaces the OK the engine held, so the end reports what the other
    // side said.
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_COR);
    EXPECT_FALSE(engine().getWaitingControl()->isWaitingRequest());
    EXPECT_EQ(link().getState(), State::OIS_FINISHED);
    // An answer without a status must not wipe the outcome: the engine's OK stays as it was.
    at(State::OIS_DO_FINISH, ObjParam::VOMP_SECONDARY_REPLICA, {{ObjParam::VOMP_R_CONFIRMATION_ICON, "x"}});
    engine().setStatusVorn(RetCode::VORN_RC_OK);
    link().secondaryLocalLinkEnd(*run);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);
    at(State::OIS_INIT, ObjParam::VOMP_SECONDARY_REPLICA, {});
    expectRefusedBeforeAnything([&] { link().secondaryLocalLinkEnd(*run); });
}

TEST_F(SecondaryStepsTest, TheSharedSecretOfTheOtherInstallation) {
    // Must come before the rows are built, because the values in them are masked with a secret
    // derived from this one.
    link().setLinkSecret(Bytes(32, 0x11));
    // Masks a value as the other installation would: XOR with the link's derived secret. XOR
    // undoes itself, so the link gets the plain value back by applying the same secret.
    const auto sent = [&](const Bytes& value) {
        return ScriptedLocalFactors::xorWith(value, link().getLinkSecondarySecret("HmacSHA256", "UTF-8"));
    };
    struct Row {
        const char* name;
        OptBytes mine;
        std::int64_t myId;
        std::vector<Param> answer;
        bool result;
        OptBytes after;
        std::int64_t afterId;
        bool urm;
    };
    const Bytes theirs(32, 0x77);
    // A secret is adopted when none is held here, together with its id (7). If one is held, value
    // and id must both match: 0x77 with id 8 against 7 fails just as 0x78 against 0x77 does, and
    // in both cases the own secret stays untouched.
    std::vector<Row> rows = {
        {"none here, one there", std::nullopt, 0,
         {{ObjParam::VOMP_SYNC_LF_INTERNAL_KEY, std::nullopt, std::nullopt, sent(theirs)},
          {ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, "7"}},
         true, theirs, 7, false},
        {"the same", theirs, 7,
         {{ObjParam::VOMP_SYNC_LF_INTERNAL_KEY, std::nullopt, std::nullopt, sent(theirs)},
          {ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, "7"}},
         true, theirs, 7, false},
        {"the same value, another id", theirs, 7,
         {{ObjParam::VOMP_SYNC_LF_INTERNAL_KEY, std::nullopt, std::nullopt, sent(theirs)},
          {ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, "8"}},
         false, theirs, 7, true},
        {"another value", Bytes(32, 0x78), 7,
         {{ObjParam::VOMP_SYNC_LF_INTERNAL_KEY, std::nullopt, std::nullopt, sent(theirs)},
          {ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, "7"}},
         false, Bytes(32, 0x78), 7, true},
        {"none on both sides", std::nullopt, 0, {{ObjParam::VO_PAR_VORN_NO_SECRET}}, true, Bytes(32, 0x5A), 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // This loop does not call fresh(), so secret, id and flag are set by hand; a value adopted
        // in one row would otherwise be the next row's starting point.
        factors().secret = row.mine;
        factors().secretId = row.myId;
        factors().replicaSharedSecretSync = false;
        at(State::OIS_DO_MEETING_ROOM_COMFIRMATION, ObjParam::VOMP_SECONDARY_REPLICA, row.answer);
        engine().setStatusVorn(RetCode::VORN_RC_OK);
        EXPECT_EQ(link().secondaryLocalLinkSharedSecret(*run), row.result);
        EXPECT_EQ(factors().secret, row.after);
        EXPECT_EQ(factors().secretId, row.afterId);
        if (row.urm) {
            EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_URM);
            EXPECT_EQ(link().getState(), State::OIS_DO_FINISH);
            // A mismatch is told to the peer at once: the reply ends the link with URM, and the
            // state moves on to OIS_DO_FINISH.
            EXPECT_EQ(replyLines(), (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT",
                                                              "VoPar##Method=End##LL", "Return_Status=URM"}));
        }
    }
    // The flag is cleared at the start of each row, so this reads the outcome of the last one,
    // where neither side had a secret and one is held afterwards.
    EXPECT_TRUE(factors().replicaSharedSecretSync);
    // A status in place of a secret is the peer's failure: the step returns false and the engine
    // takes the code over.
    at(State::OIS_DO_MEETING_ROOM_COMFIRMATION, ObjParam::VOMP_SECONDARY_REPLICA, {{ObjParam::VOMP_R_STATUS, "DGR"}});
    EXPECT_FALSE(link().secondaryLocalLinkSharedSecret(*run));
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_DGR);
}

// The status reaches this step as an argument, apart from the request. A failure from the peer
// takes the replica factor back within the step, while the user's recall only sets NAU and leaves
// the round, without a recall in the log yet.
TEST_F(SecondaryStepsTest, ThePrimarySideRoundsByTheRelayedStatus) {
    struct Row {
        const char* status;
        bool recall;
        std::int32_t rfRecords;
        std::vector<std::vector<Param>> answer;
        std::optional<bool> loop;
        State after;
        std::vector<std::string> log;
        RetCode engineStatus;
    } rows[] = {
        {"BLR", false, 0, {}, false, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, {"recallReplicaFactor"},
         RetCode::VORN_RC_BLR},
        {"MCT", false, 0, {}, false, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, {"recallReplicaFactor"},
         RetCode::VUX_RC_MCT},
        {"DSV", false, 0, {}, true, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, {}, RetCode::VORN_RC_UNKNOWN},
        {"FLS", false, 0, {{{ObjParam::VOMP_R_STATUS, "FLS"}}}, true, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, {},
         RetCode::VORN_RC_UNKNOWN},
        {"OK", false, 0, {}, true, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, {}, RetCode::VORN_RC_UNKNOWN},
        {"WFC", true, 0, {}, false, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, {}, RetCode::VORN_RC_NAU},
        {"OK", true, 0, {}, false, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, {}, RetCode::VORN_RC_NAU},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.status) + (row.recall ? " recalled" : ""));
        fresh();
        identity_ = runIdentity("sp.source");
        engine().setActSecIdRecord(mePtr());
        workflow().recall = row.recall;
        factors().rfRecords = row.rfRecords;
        at(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, ObjParam::VOMP_PRIMARY_REPLICA, {});
        // Emptied just before the call, so the log compared below holds what this one round did.
        world.factorLog.clear();
        EXPECT_EQ(link().secondaryAsPrimarySyncRound(*run, RetCode::create(std::string_view(row.status)), kA, world.env),
                  *row.loop);
        EXPECT_EQ(link().getState(), row.after);
        EXPECT_EQ(factorLog(), row.log);
        EXPECT_EQ(engine().getStatusVorn(), row.engineStatus);
    }
}

// In the primary-side rounds the other side verifies first: while its
// outcome has not come, and the code is only there (the server keeps the
// user's code, this installation holds none), the working display says the
// code is entered on the other device. The other side's outcome, whichever,
// or the user's recall ends the word.
TEST_F(SecondaryStepsTest, ThePrimarySideRoundsSayTheCodeIsEnteredThereUntilTheOtherSideTells) {
    struct Row {
        const char* status;
        bool recall;
        bool says;  // after the round
    } rows[] = {
        {"OK", false, true},    {"WFC", false, true},   {"KO", false, true},    {"OK", true, false},
        {"BLR", false, false},  {"URM", false, false},  {"NAU", false, false},  {"MCT", false, false},
        {"DSV", false, false},  {"FLS", false, false},
    };
    // (The outcomes that start this side's own verification, "AU", "COR" and
    // "RLI", are the whole run's below.)
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.status) + (row.recall ? " recalled" : ""));
        fresh();
        identity_ = runIdentity("sp.source");
        engine().setActSecIdRecord(mePtr());
        // Tells the engine that the server keeps the user's code. Together with no personal factor
        // here, this is the condition under which the word comes up.
        engine().lfReferenceStatus = RetCode::VORN_RC_OK;
        factors().rfAck = true;
        workflow().recall = false;
        // A round without the other side's outcome: the word comes up.
        at(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, ObjParam::VOMP_PRIMARY_REPLICA, {{ObjParam::VOMP_R_STATUS, "OK"}});
        EXPECT_TRUE(link().secondaryAsPrimarySyncRound(*run, RetCode::VORN_RC_OK, kA, world.env));
        ASSERT_EQ(workflow().otherCodeWaits, std::vector<bool>{true});
        workflow().recall = row.recall;
        // The second round is prepared without fresh(), since otherCodeWaits must still hold the
        // entry from the first one.
        link().setState(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION);
        engine().clearExchange();
        request({params({{ObjParam::VOMP_R_STATUS, row.status}})});
        link().secondaryAsPrimarySyncRound(*run, RetCode::create(std::string_view(row.status)), kA, world.env);
        // A round that goes on waiting must not say it again: the list stays {true} and does not
        // become {true, true}. An outcome or a recall adds the one false.
        EXPECT_EQ(workflow().otherCodeWaits, row.says ? std::vector<bool>{true} : (std::vector<bool>{true, false}));
    }
    // With a code of its own, or none kept by the server, this side has nothing to say.
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "a code of its own" : "no code kept");
        fresh();
        identity_ = runIdentity("sp.source");
        engine().setActSecIdRecord(mePtr());
        // Two reasons for silence, one per pass: the code can be entered here, or the server keeps
        // none that could be entered elsewhere.
        engine().lfReferenceStatus = own ? RetCode::VORN_RC_OK : RetCode::VORN_RC_UNKNOWN;
        factors().personalFactorAvailable = own;
        at(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, ObjParam::VOMP_PRIMARY_REPLICA, {{ObjParam::VOMP_R_STATUS, "OK"}});
        EXPECT_TRUE(link().secondaryAsPrimarySyncRound(*run, RetCode::VORN_RC_OK, kA, world.env));
        EXPECT_TRUE(workflow().otherCodeWaits.empty());
    }
}

// Runs the same synchronisation with 0 and with 2 factor records to send back. With none the link
// is finished and the loop ends; with two it goes on in the acknowledgement state. The objects are
// updated once in both cases.
TEST_F(SecondaryStepsTest, AnObjectSynchronisationWithFactorRecordsWaitsForTheirAcknowledgement) {
    for (const std::int32_t records : {0, 2}) {
        SCOPED_TRACE(records);
        fresh();
        identity_ = runIdentity("sp.source");
        engine().setActSecIdRecord(mePtr());
        factors().rfRecords = records;
        link().setState(State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION);
        link().setAction(ObjParam::VOMP_PRIMARY_REPLICA);
        engine().clearExchange();
        auto sync = std::make_shared<VornCoreActionRecord>();
        sync->setObjectType(EOPTypeName(ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO));
        // The status record comes first and the synchronisation record second, in one request, so
        // the round finds both the outcome and the data that belongs to it.
        request({params({{ObjParam::VOMP_R_STATUS, "FLS"}}), sync});
        // With records appended their acknowledgement is awaited: another round.
        EXPECT_EQ(link().secondaryAsPrimarySyncRound(*run, RetCode::VORN_RC_FLS, kA, world.env), records > 0);
        EXPECT_EQ(link().getState(),
                  records > 0 ? State::OIS_WAIT_FOR_REPLICA_FACTOR_ACK : State::OIS_FINISHED);
        EXPECT_EQ(engine().objectCalls, (std::vector<std::string>{"update sp.source"}));
    }
}

// Failures finish the link, "COR" without the acknowledgement asks for another round, and OK with
// it finishes. WFC has no meaning in this state and is refused, as is a call made in another
// state.
TEST_F(SecondaryStepsTest, TheAcknowledgementRounds) {
    struct Row {
        RetCode status;
        bool ack;
        std::optional<bool> loop;
        State after;
    } rows[] = {
        {RetCode::VORN_RC_NAU, false, false, State::OIS_FINISHED},
        {RetCode::VUX_RC_MCT, false, false, State::OIS_FINISHED},
        {RetCode::VORN_RC_KO, false, false, State::OIS_FINISHED},
        {RetCode::VORN_RC_COR, false, true, State::OIS_WAIT_FOR_REPLICA_FACTOR_ACK},
        {RetCode::VORN_RC_OK, true, false, State::OIS_FINISHED},
        {RetCode::VORN_RC_WFC, false, std::nullopt, State::OIS_WAIT_FOR_REPLICA_FACTOR_ACK},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.status.getValue()));
        factors().rfAck = row.ack;
        // Set again per row, since a row that finishes leaves the link in OIS_FINISHED, from which
        // the next call would be refused.
        link().setState(State::OIS_WAIT_FOR_REPLICA_FACTOR_ACK);
        if (!row.loop) {
            expectRefusedBeforeAnything([&] { link().secondaryAsPrimaryAckRound(*run, row.status); });
            continue;
        }
        EXPECT_EQ(link().secondaryAsPrimaryAckRound(*run, row.status), *row.loop);
        EXPECT_EQ(link().getState(), row.after);
    }
    link().setState(State::OIS_INIT);
    expectRefusedBeforeAnything([&] { link().secondaryAsPrimaryAckRound(*run, RetCode::VORN_RC_OK); });
}

TEST_F(SecondaryStepsTest, TheRecallsWithdrawTheReceivedFactors) {
    link().recallReplica(engine(), {});
    EXPECT_EQ(factorLog(), (std::vector<std::string>{"recallReplicaFactor"}));
    world.factorLog.clear();
    // The received local factors go first, in the order of the list, and the replica factor after
    // them. With an empty list, as in the call above, just the replica factor is recalled.
    link().recallSecReplica(*run, {"lf-a", "lf-b"});
    EXPECT_EQ(factorLog(),
              (std::vector<std::string>{"recallLocalFactor lf-a", "recallLocalFactor lf-b", "recallReplicaFactor"}));
}

TEST_F(SecondaryStepsTest, TheReceivedFactorListHasEachIdOnce) {
    request({action(MGMT, ObjMethod::EOM_SYNCHRONIZE_XOBJECT, {{ObjParam::VOMP_VERIFY_LF_ID, "a"}}),
             action(MGMT, ObjMethod::EOM_SYNCHRONIZE_XOBJECT, {{ObjParam::VOMP_VERIFY_LF_ID, "b"}}),
             action(MGMT, ObjMethod::EOM_SYNCHRONIZE_XOBJECT, {{ObjParam::VOMP_VERIFY_LF_ID, "a"}}),
             action(MGMT, ObjMethod::VOM_VORN_LOCAL_LINK, {{ObjParam::VOMP_VERIFY_LF_ID, "c"}})});
    // "a" is sent twice and kept at its first place, giving {"a", "b"}. "c" is left out because
    // its record has another method, although it names a factor id in the same parameter.
    EXPECT_EQ(link().getSecReplicaLfList(*run), (std::vector<std::string>{"a", "b"}));
}

// Checks what is written at the end of a replica. An action that is not a replica, and a replica
// with a failed status, leave no trace in the factor log; a good one sets the server, confirms the
// factor and prepares the final synchronisation, in that order.
TEST_F(SecondaryStepsTest, TheReplicasEndByOutcomeAndDirection) {
    struct Row {
        const char* name;
        ObjParam action;
        RetCode status;
        const char* spid;
        std::vector<std::string> log;
    } rows[] = {
        {"not a replica", ObjParam::VOMP_PRIMARY_VERIFICATION, RetCode::VORN_RC_OK, "sp.source", {}},
        {"at the run's own server, primary", ObjParam::VOMP_PRIMARY_REPLICA, RetCode::VORN_RC_OK, "sp.source",
         {"setReplicaVuxSpid sp.source LocalReplicaPrimaryVorn", "confirmReplicaFactor",
          "doPrepareFinalRfSynchronization sp.source", "doPreparedSyncLf 0"}},
        {"at another server, secondary", ObjParam::VOMP_SECONDARY_REPLICA, RetCode::VORN_RC_OK, "sp.else",
         {"setReplicaVuxSpid sp.else (none)", "confirmReplicaFactor", "doPrepareFinalRfSynchronization sp.else",
          "doPreparedSyncLf 0"}},
        {"a failed link that sent its secret", ObjParam::VOMP_SECONDARY_REPLICA, RetCode::VORN_RC_KO, "sp.source", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one world, so the log is emptied to keep a row from seeing the entries of
        // the one before.
        world.factorLog.clear();
        engine().setSecSpid(chars("sp.secondary"));
        link().setAction(row.action);
        engine().setStatusVorn(row.status);
        link().replicaEnd(chars(row.spid), engine());
        EXPECT_EQ(factorLog(), row.log);
    }
}

// Two synchronisation records lie in the output, one for a new local factor and one for the
// replica factor. The first is handed to the factor manager for the way back; the second is not
// taken along.
TEST_F(SecondaryStepsTest, ABackwardSynchronisationKeepsCopiesOfTheFactorRecords) {
    auto sync = std::make_shared<VornCoreActionRecord>();
    sync->setObjectType(EOPTypeName(ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO));
    sync->setAction(ObjMethod::VOM_SYNCHRONIZE_NEW_LF);
    auto rf = std::make_shared<VornCoreActionRecord>();
    rf->setObjectType(EOPTypeName(ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO));
    rf->setAction(ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF);
    engine().getActionOutputRecord();
    engine().addActionOutputRecord(sync);
    engine().addActionOutputRecord(rf);
    link().doBackwardLfSynchronization(me(), engine());
    EXPECT_EQ(names(reply()), (std::vector<std::string>{"LF##BackwardSynchronization"}));
    auto& manager = engine().getLocalFactorMain();
    // Fatal on purpose, because the lines after it read through the pointer.
    ASSERT_NE(manager.getLfSync(), nullptr);
    ASSERT_EQ(manager.getLfSync()->size(), 1u);
    EXPECT_EQ(manager.getLfSync()->front()->getAction(), ObjMethod::VOM_SYNCHRONIZE_NEW_LF);
    EXPECT_TRUE(logged("prepareSyncLfData"));
}

// ---------------------------------------------------------------- the verification across the link, secondary side

class SecondaryVerificationTest : public SecondaryStepsTest {
protected:
    // Prepares one row of the verification tests: a new world with its identity, a wait control,
    // two external objects on the identity (the management object and a template), the action, and
    // an "OK" from the peer as the request.
    void row(ObjParam action) {
        fresh();
        identity_ = runIdentity("sp.source");
        engine().setActSecIdRecord(mePtr());
        auto wait = std::make_shared<VornCoreWaitControlRecord>();
        engine().setWaitingControl(wait);
        auto mgmtProfile = std::make_shared<VornCoreExtObjectProfile>();
        mgmtProfile->setExtObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        mgmtProfile->setOffLineOTPdigitsNumber(8);
        me().addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), mgmtProfile);
        auto other = std::make_shared<VornCoreExtObjectProfile>();
        other->setExtObjectType(EOPTypeName(ObjType::EOP_TYPE_2_TEMPLATE));
        me().addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), other);
        link().setAction(action);
        // Done after the objects are in place and before the request is loaded, so the step starts
        // with just this one answer and no old output.
        engine().clearExchange();
        request({params({{ObjParam::VOMP_R_STATUS, "OK"}})});
    }
    std::vector<std::string> tail(std::size_t n) {
        auto sent = replyLines();
        // Rows compare just the end of the reply, as other lines may precede it. A reply shorter
        // than n is returned whole, so the failing comparison then shows what was sent.
        if (sent.size() > n) {
            sent.erase(sent.begin(), sent.end() - static_cast<std::ptrdiff_t>(n));
        }
        return sent;
    }
};

// Maps the status of the object update to the answer for the peer. The code told may be coarser
// than the cause: NLF goes out as URM and KO as BLR, with the cause kept in Prof_LfStatus. GRR
// goes out without that line.
TEST_F(SecondaryVerificationTest, TheReceivedObjectsBySynchronisationStatus) {
    struct Row {
        const char* sync;
        std::optional<std::vector<std::string>> tail;  // none: the unsupported-feature error
        RetCode status;
        bool rolledBack;
    } rows[] = {
        {"URM", std::vector<std::string>{"Break##Replica", "Return_Status=URM", "Prof_LfStatus=URM"}, RetCode::VORN_RC_URM, true},
        {"NLF", std::vector<std::string>{"Break##Replica", "Return_Status=URM", "Prof_LfStatus=NLF"}, RetCode::VORN_RC_URM, true},
        {"LLF", std::vector<std::string>{"Break##Replica", "Return_Status=LLF", "Prof_LfStatus=LLF"}, RetCode::VORN_RC_LLF, true},
        {"GRR", std::vector<std::string>{"Break##Replica", "Return_Status=GRR"}, RetCode::VORN_RC_GRR, true},
        {"KO", std::vector<std::string>{"Break##Replica", "Return_Status=BLR", "Prof_LfStatus=KO"}, RetCode::VORN_RC_BLR, true},
        {"OK", std::vector<std::string>{"Return_Status=OK", "Prof_LfStatus=OK"}, RetCode::VORN_RC_OK, false},
        // No status of its own: the factor is verified here ("COR").
        {"SLS", std::vector<std::string>{"Return_Status=COR"}, RetCode::VORN_RC_COR, false},
        {"ICF", std::nullopt, RetCode::VORN_RC_UNKNOWN, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.sync);
        row(ObjParam::VOMP_SECONDARY_REPLICA);
        engine().objectUpdateStatus = RetCode::create(std::string_view(r.sync));
        if (!r.tail) {
            expectUnsupported([&] { link().takeObjectsAndVerifyLf(me(), engine(), true, std::nullopt, {}); });
            continue;
        }
        EXPECT_EQ(link().takeObjectsAndVerifyLf(me(), engine(), true, std::nullopt, {}), r.status);
        EXPECT_EQ(tail(r.tail->size()), *r.tail);
        EXPECT_EQ(engine().getStatusVorn(), r.status);
        // The last object index shows whether the received objects were taken back: 1 in the rows
        // that broke the replica, 0 in those that went on.
        EXPECT_EQ(me().getLastExtObjectIndex(), r.rolledBack ? 1 : 0);
        // Also a failed row asks for a further wait step; without it the break written into the
        // reply would not be carried to the server.
        EXPECT_TRUE(engine().getWaitingControl()->isWaitingRequest());
    }
}

TEST_F(SecondaryVerificationTest, ABackwardSynchronisationFollowsAGoodVerification) {
    row(ObjParam::VOMP_SECONDARY_REPLICA);
    // BLS asks for the verification here and for this side's factors to be sent back as well. The
    // good outcome is therefore COR, as for SLS, with the backward flag set on top.
    engine().objectUpdateStatus = RetCode::VORN_RC_BLS;
    EXPECT_EQ(link().takeObjectsAndVerifyLf(me(), engine(), true, std::nullopt, {}), RetCode::VORN_RC_COR);
    EXPECT_TRUE(link().isBackwardLfSync());
    // The answer first, then the note of the backward synchronisation and its data.
    const auto sent = replyLines();
    const auto cor = std::find(sent.begin(), sent.end(), "Return_Status=COR");
    const auto backward = std::find(sent.begin(), sent.end(), "LF##BackwardSynchronization");
    ASSERT_NE(cor, sent.end());
    ASSERT_NE(backward, sent.end());
    // The order matters to the reader of the reply: the outcome has to stand before the data that
    // depends on it.
    EXPECT_LT(cor, backward);
    EXPECT_TRUE(logged("prepareSyncLfData"));
}

// The verification is left to the factor, and its outcome decides. DLV asks for a second step and
// keeps the link open; ULF breaks the replica and withdraws the received factor; KO tells BLR and
// finishes without a withdrawal; RLI goes out with a good factor status and leaves the engine's
// status alone.
TEST_F(SecondaryVerificationTest, TheFactorsOutcomeDecidesTheAnswer) {
    struct Row {
        const char* name;
        std::optional<RetCode> outcome;
        std::optional<std::vector<std::string>> tail;  // none: the unsupported-feature error
        RetCode status;
        State state;
        bool recalled;
    } rows[] = {
        {"DLV", RetCode::VORN_RC_DLV, std::vector<std::string>{"Return_Status=DLV"}, RetCode::VORN_RC_DLV,
         State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, false},
        {"ULF", RetCode::VORN_RC_ULF, std::vector<std::string>{"Break##Replica", "Return_Status=ULF"}, RetCode::VORN_RC_ULF,
         State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, true},
        {"KO", RetCode::VORN_RC_KO, std::vector<std::string>{"Return_Status=BLR", "Prof_LfStatus=KO"}, RetCode::VORN_RC_BLR,
         State::OIS_DO_FINISH, false},
        {"RLI", RetCode::VORN_RC_RLI, std::vector<std::string>{"Return_Status=RLI", "Prof_LfStatus=OK"},
         RetCode::VORN_RC_UNKNOWN, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, false},
        {"ALF from a peer of version 8", RetCode::VORN_RC_ALF, std::nullopt, RetCode::VORN_RC_UNKNOWN,
         State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, false},
        {"no outcome", RetCode::VORN_RC_UNKNOWN, std::nullopt, RetCode::VORN_RC_UNKNOWN, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION,
         false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        row(ObjParam::VOMP_SECONDARY_REPLICA);
        // SLS carries no verdict of its own, so the outcome scripted on the next line is the one
        // that counts.
        engine().objectUpdateStatus = RetCode::VORN_RC_SLS;
        factors().replicaVerify1 = r.outcome;
        if (!r.tail) {
            expectUnsupported([&] { link().takeObjectsAndVerifyLf(me(), engine(), true, std::nullopt, {"lf-1"}); });
            continue;
        }
        // "lf-1" stands for a factor received in this link; it is the id that a recall has to
        // withdraw. The returned status is not read, since the engine's status is compared below.
        link().takeObjectsAndVerifyLf(me(), engine(), true, std::nullopt, {"lf-1"});
        EXPECT_EQ(tail(r.tail->size()), *r.tail);
        EXPECT_EQ(engine().getStatusVorn(), r.status);
        EXPECT_EQ(link().getState(), r.state);
        EXPECT_EQ(logged("recallLocalFactor lf-1"), r.recalled);
    }
    factors().replicaVerify1.reset();
}

TEST_F(SecondaryVerificationTest, AHeldComfortFactorOutcomeIsAFailureUnlessOk) {
    for (const RetCode held : {RetCode(RetCode::VORN_RC_LLF), RetCode(RetCode::VORN_RC_OK)}) {
        SCOPED_TRACE(std::string(held.getValue()));
        row(ObjParam::VOMP_PRIMARY_VERIFICATION);
        // Puts an outcome in place before the step runs, as if the factor had been checked
        // earlier. OK leads to the usual COR; LLF is not passed on by its own code but told as BLR
        // with a break, and the received factor is withdrawn.
        factors().bioOutcome = held;
        link().takeObjectsAndVerifyLf(me(), engine(), true, std::nullopt, {"lf-1"});
        if (held == RetCode::VORN_RC_OK) {
            EXPECT_EQ(tail(1), (std::vector<std::string>{"Return_Status=COR"}));
            EXPECT_FALSE(logged("recallReplicaFactor"));
        } else {
            EXPECT_EQ(tail(2), (std::vector<std::string>{"Break##Replica", "Return_Status=BLR"}));
            EXPECT_TRUE(logged("recallLocalFactor lf-1"));
        }
    }
    factors().bioOutcome = RetCode::VORN_RC_UNKNOWN;
}

}  // namespace
}  // namespace vorn::test
