/*
 * Plays one side of a local link against scripted server answers and checks what it sends, stores
 * and shows. A typical case builds a request, runs the sending step with xu2, supplies an answer,
 * runs the receiving step with aok, and then reads the link, the engine, the factors and the
 * workflow. The sending step puts the link in OIS_INIT, and the receiving step moves it on only
 * from there, so the calls must come in that order. Link, engine and factors are shared through
 * the fixture, so table loops that use them call fresh() for each row. The tests of the rules need
 * no fixture, but they read settings that are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LocalLinkFixture.h"
#include "core/run/VornCoreInput.h"
#include "crypto/ProtocolLabels.h"
#include "objects/link/VornCoreLocalLinkRules.h"
#include "protocol/messages/parts/LocalParameterType.h"

namespace vorn::test {
namespace {

using namespace shorthand;
using Rules = VornCoreLocalLinkRules;
using Msg = VornCoreMessageCode;

// ---------------------------------------------------------------- the object

TEST_F(LocalLinkFixture, ANewLinkStartsUnknownWithTenPollsAndNoConnection) {
    EXPECT_EQ(link().getAction(), ObjParam::VOMP_UNKNOWN);
    EXPECT_FALSE(link().isSecondaryVorn());
    EXPECT_FALSE(link().isTargetVornRf());
    EXPECT_EQ(link().getState(), State::OIS_UNKNOWN);
    EXPECT_EQ(link().getMaxWaitRounds(), 10);
    // -1 stands for a connection that has not been read from a request yet. Step one replaces it:
    // the plain request further down gives 0 and "usb" gives 1.
    EXPECT_EQ(link().getConnection(), -1);
    EXPECT_EQ(link().getLocalKeySize(), 0);
    EXPECT_EQ(link().getLinkStatus(), RetCode::VORN_RC_UNKNOWN);
    EXPECT_FALSE(link().hasLinkSecret());
    // Without a link secret there is no key to derive from, so the result is an empty optional and
    // not an HMAC under an empty key.
    EXPECT_FALSE(link().getLinkSecondarySecret("HmacSHA256", "UTF-8").has_value());
    // The management object hands out its one link.
    EXPECT_EQ(&mgmt().getLocalLink(), &link());
    EXPECT_EQ(&link().getOwner(), &mgmt());
}

// A step called in the wrong state refuses before it changes anything.
TEST_F(LocalLinkFixture, StepsRefuseTheWrongStateAndChangeNothing) {
    // One step with the single state in which it may run. The first three steps are reached
    // through aok, as a server answer would reach them, and the last three are called directly on
    // the link.
    struct Row {
        const char* step;
        State required;
        std::function<void()> call;
    };
    const std::vector<Row> rows = {
        {"takeCreateRoomAnswer", State::OIS_INIT,
         [this] { aok(ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY); }},
        {"takeEnterRoomAnswer", State::OIS_INIT,
         [this] { aok(ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY); }},
        {"handSecretToSecondary", State::OIS_INIT, [this] { aok(ObjMethod::VOM_VORN_LOCAL_LINK); }},
        {"awaitSecondaryStart", State::OIS_WAIT_FOR_SECONDARY_VORN_START,
         [this] { link().awaitSecondaryStart(engine(), false); }},
        {"primaryLocalLinkSharedSecret", State::OIS_DO_SHARED_SECRET_SYNC,
         [this] { link().primaryLocalLinkSharedSecret(engine()); }},
        {"primaryLocalLinkEnd", State::OIS_DO_FINISH,
         [this] { link().primaryLocalLinkEnd(engine()); }},
    };
    // Six steps times six states, less the one allowed state of each step, gives 30 refusals. A
    // new step needs its required state in this list, or its allowed case is never skipped.
    const std::vector<State> states = {State::OIS_UNKNOWN, State::OIS_INIT, State::OIS_WAIT_FOR_SECONDARY_VORN_START,
                                       State::OIS_DO_SHARED_SECRET_SYNC, State::OIS_DO_FINISH, State::OIS_FINISHED};
    for (const auto& row : rows) {
        for (const State state : states) {
            if (state == row.required) {
                continue;
            }
            SCOPED_TRACE(std::string(row.step) + " in state " + std::to_string(state.ordinal()));
            fresh();
            identity_ = runIdentity("sp.source");
            link().setState(state);
            // The action is set to the primary direction while the request below carries the
            // secondary one. A step that read the request before it checked the state would
            // overwrite the action and show up in the check.
            link().setAction(ObjParam::VOMP_PRIMARY_REPLICA);
            auto wait = std::make_shared<VornCoreWaitControlRecord>();
            // The wait starts as active so that a step which clears it too early is noticed. With
            // a record that was inactive from the start the later check could not tell the
            // difference.
            wait->setWaitingRequest(true);
            engine().setWaitingControl(wait);
            // Everything a step could take over is offered here: a good status, an icon and a
            // direction. The checks after the call then prove that none of it was stored.
            request({params({{ObjParam::VOMP_R_STATUS, "OK"},
                             {ObjParam::VOMP_R_CONFIRMATION_ICON, std::nullopt, std::nullopt, Bytes{1, 2}},
                             {ObjParam::VOMP_SECONDARY_REPLICA}})});
            expectRefusedBeforeAnything([&] { row.call(); });
            EXPECT_EQ(link().getState(), state);
            EXPECT_EQ(link().getAction(), ObjParam::VOMP_PRIMARY_REPLICA);
            EXPECT_FALSE(link().getConfirmationIcon().has_value());
            EXPECT_EQ(link().getLinkStatus(), RetCode::VORN_RC_UNKNOWN);
            EXPECT_EQ(link().getSyncStatus(), RetCode::VORN_RC_UNKNOWN);
            EXPECT_FALSE(link().hasLinkSecret());
            EXPECT_TRUE(wait->isWaitingRequest());
            EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_UNKNOWN);
            EXPECT_TRUE(engine().outputs().empty());
            EXPECT_TRUE(workflow().replicaDialogs.empty());
            EXPECT_EQ(workflow().localCommunicationsFinished, 0);
        }
    }
}

TEST_F(LocalLinkFixture, TheMeetingRoomMessageByDirection) {
    // An empty shown means that no dialog may appear at all for this action.
    struct Row {
        ObjParam action;
        bool icon;
        std::optional<Msg> shown;
    };
    // The secondary direction needs the icon, because its dialog has nothing else to show. The
    // primary direction starts the other installation with or without an icon, and the remaining
    // actions stay silent even though an icon is there.
    const std::vector<Row> rows = {
        {ObjParam::VOMP_SECONDARY_REPLICA, true, Msg(Msg::PREPARE_CONFIRMATION)},
        {ObjParam::VOMP_SECONDARY_REPLICA, false, std::nullopt},
        {ObjParam::VOMP_PRIMARY_REPLICA, false, Msg(Msg::START_SECONDARY_VORN)},
        {ObjParam::VOMP_PRIMARY_REPLICA, true, Msg(Msg::START_SECONDARY_VORN)},
        {ObjParam::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA, true, std::nullopt},
        {ObjParam::VOMP_NONE, true, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.action.getValue().value_or("?")) + (row.icon ? " icon" : ""));
        fresh();
        link().setAction(row.action);
        link().setLinkSecret(bytesOf("the story"));
        link().setConfirmationIcon(row.icon ? OptBytes(Bytes{7, 7}) : std::nullopt);
        objects().displayMeetingRoomUserMessage(engine());
        if (!row.shown) {
            EXPECT_TRUE(workflow().replicaDialogs.empty());
            continue;
        }
        // This has to be an ASSERT, since front() on an empty vector is undefined behaviour.
        ASSERT_EQ(workflow().replicaDialogs.size(), 1u);
        const auto& dialog = workflow().replicaDialogs.front();
        EXPECT_EQ(dialog.code, *row.shown);
        if (*row.shown == Msg::START_SECONDARY_VORN) {
            // The other installation is started with the story; no icon.
            EXPECT_FALSE(dialog.shown.has_value());
            EXPECT_EQ(dialog.value, OptBytes(bytesOf("the story")));
        } else {
            // The link holds the story in this case too, but the confirmation dialog gets only the
            // icon. The empty value checks that the story is not passed along with it.
            EXPECT_EQ(dialog.shown, OptBytes(Bytes{7, 7}));
            EXPECT_FALSE(dialog.value.has_value());
        }
    }
}

// ---------------------------------------------------------------- the rules

TEST(VornCoreLocalLinkRulesTest, VersionThresholdsAndTimings) {
    // FROM includes the number and ABOVE excludes it, so START_STATUS_FROM_VERSION 6 and
    // START_STATUS_SECONDARY_ABOVE_VERSION 5 both first hold at version 6. The status table of
    // primary step one runs through exactly this border.
    EXPECT_EQ(Rules::WAIT_CYCLE_FROM_VERSION, 5);
    EXPECT_EQ(Rules::SYNC_MAPS_ABOVE_VERSION, 5);
    EXPECT_EQ(Rules::REPLICA_MAP_ABOVE_VERSION, 5);
    EXPECT_EQ(Rules::SERVER_LIST_FROM_VERSION, 10);
    EXPECT_EQ(Rules::HOME_LIST_FROM_VERSION, 10);
    EXPECT_EQ(Rules::START_STATUS_FROM_VERSION, 6);
    EXPECT_EQ(Rules::START_STATUS_SECONDARY_ABOVE_VERSION, 5);
    EXPECT_EQ(Rules::ANTI_ATTACK_FROM_VERSION, 4);
    EXPECT_EQ(Rules::HOME_POLL_PAUSE_MILLIS, 1000);
    EXPECT_EQ(Rules::MAX_WAIT_ROUNDS, 10);
    EXPECT_EQ(Rules::DEFAULT_LINK_PAUSE_CAP_MILLIS, 60'000);
    EXPECT_EQ(Rules::DEFAULT_LINK_DEADLINE_MILLIS, 600'000);
    EXPECT_EQ(Rules::DEFAULT_LINK_ROUND_CAP, 600);
    // The getters return the current settings, not the constants. They equal the defaults here
    // only as long as each test that changes a setting puts it back.
    EXPECT_EQ(Rules::getLinkPauseCapMillis(), 60'000);
    EXPECT_EQ(Rules::getLinkDeadlineMillis(), 600'000);
    EXPECT_EQ(Rules::getLinkRoundCap(), 600);
}

TEST(VornCoreLocalLinkRulesTest, StepDelaysBySecondsOrMillisecondsAndCapped) {
    // The two versions are the engine's own and the one of the secondary. One of them above 6 is
    // enough to read the delay as milliseconds.
    struct Row {
        std::int32_t delay;
        std::int32_t out;
        std::int32_t secondary;
        // The result is 64 bits wide because the product has to exist before it is capped: the
        // largest delay read as seconds is 2,147,483,647,000 ms, far beyond 32 bits.
        std::int64_t millis;
    };
    // At 5/5 a delay of 59 gives 59,000 ms and passes, while 61 gives 61,000 ms and is cut to
    // 60,000. At 10/0 the largest delay is already in milliseconds and is cut by the same cap.
    const std::vector<Row> rows = {
        {3, 6, 6, 3000},                         // seconds up to version 6
        {3, 7, 0, 3},                            // milliseconds above 6
        {3, 0, 7, 3},                            // or from a secondary 7
        {3, 6, 7, 3},
        {1, 5, 5, 1000},
        {0, 10, 0, 0},                           // below 1: no pause
        {-5, 10, 0, 0},
        {std::numeric_limits<std::int32_t>::min(), 10, 0, 0},  // absent
        {59, 5, 5, 59'000},
        {61, 5, 5, 60'000},                      // one pause is at most the cap
        {std::numeric_limits<std::int32_t>::max(), 5, 5, 60'000},  // no 32-bit overflow
        {std::numeric_limits<std::int32_t>::max(), 10, 0, 60'000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.delay) + " at " + std::to_string(row.out) + "/" + std::to_string(row.secondary));
        EXPECT_EQ(Rules::stepDelayMillis(row.delay, row.out, row.secondary), row.millis);
    }
    // With the cap lowered, a delay of 10 at 5/5 is 10,000 ms and comes out as 5000, which proves
    // that the setting is used and not the default constant.
    Rules::setLinkPauseCapMillis(5000);
    EXPECT_EQ(Rules::stepDelayMillis(10, 5, 5), 5000);
    // The cap outlives this test, so it must be restored or later tests in the same process would
    // see 5000. The check above is an EXPECT, which lets this line run even when the check fails.
    Rules::setLinkPauseCapMillis(Rules::DEFAULT_LINK_PAUSE_CAP_MILLIS);
}

TEST(VornCoreLocalLinkRulesTest, OnlyStrongDigestsAndTheirHmacs) {
    // Case and the hyphen do not matter: "sha-256" and "SHA256" name the same digest as "SHA-256".
    for (const char* name : {"SHA-256", "SHA-384", "SHA-512", "sha-256", "SHA256"}) {
        EXPECT_TRUE(Rules::isAcceptedDigest(name)) << name;
    }
    // SHA-224 is refused although it belongs to the same family as the accepted names, and an HMAC
    // name does not pass as a digest.
    for (const char* name : {"MD5", "SHA-1", "SHA1", "SHA-224", "", "WHIRLPOOL", "HmacSHA256"}) {
        EXPECT_FALSE(Rules::isAcceptedDigest(name)) << name;
    }
    for (const char* name : {"HmacSHA256", "HmacSHA384", "HmacSHA512", "HMAC-SHA256", "hmacsha512"}) {
        EXPECT_TRUE(Rules::isAcceptedHmac(name)) << name;
    }
    // Both parts of the name count. A digest without the prefix, the prefix without a digest and a
    // digest of another family are all refused.
    for (const char* name : {"HmacMD5", "HmacSHA1", "SHA-256", "Hmac", "", "HmacSHA3-256"}) {
        EXPECT_FALSE(Rules::isAcceptedHmac(name)) << name;
    }
    // Both ends of the range are included, so 16 and 64 pass while 15 and 65 fail.
    EXPECT_FALSE(Rules::isAcceptedLocalKeySize(15));
    EXPECT_TRUE(Rules::isAcceptedLocalKeySize(16));
    EXPECT_TRUE(Rules::isAcceptedLocalKeySize(64));
    EXPECT_FALSE(Rules::isAcceptedLocalKeySize(65));
}

TEST(VornCoreLocalLinkRulesTest, TheOtherSidesEndIsToldByItsReason) {
    using RC = VornReturnCode;
    // The status is looked at first and the factor only refines some of its values. NAU with KO is
    // still a cancellation and OK with KO tells nothing, whereas BLR with KO means a wrong code
    // and BLR with OK is a plain failure. An empty told means that this rule has no message.
    struct Row {
        RC::Id status;
        RC::Id factor;
        std::optional<Msg> told;
    } rows[] = {
        // The other user cancelled, whatever came beside it.
        {RC::VORN_RC_NAU, RC::VORN_RC_UNKNOWN, Msg::OTHER_DEVICE_CANCELLED},
        {RC::VORN_RC_NAU, RC::VORN_RC_KO, Msg::OTHER_DEVICE_CANCELLED},
        // A factor the server found wrong, told with the break or as the status.
        {RC::VORN_RC_BLR, RC::VORN_RC_KO, Msg::WRONG_PERSONAL_CODE},
        {RC::VORN_RC_BLR, RC::VORN_RC_LLF, Msg::WRONG_PERSONAL_CODE},
        {RC::VORN_RC_ERR, RC::VORN_RC_WLF, Msg::WRONG_PERSONAL_CODE},
        {RC::VORN_RC_LLF, RC::VORN_RC_UNKNOWN, Msg::WRONG_PERSONAL_CODE},
        // Any other end of the other side.
        {RC::VORN_RC_BLR, RC::VORN_RC_UNKNOWN, Msg::OTHER_DEVICE_FAILED},
        {RC::VORN_RC_BLR, RC::VORN_RC_OK, Msg::OTHER_DEVICE_FAILED},
        {RC::VORN_RC_ERR, RC::VORN_RC_UNKNOWN, Msg::OTHER_DEVICE_FAILED},
        {RC::VORN_RC_URM, RC::VORN_RC_UNKNOWN, Msg::OTHER_DEVICE_FAILED},
        {RC::VORN_RC_EOP, RC::VORN_RC_UNKNOWN, Msg::OTHER_DEVICE_FAILED},
        // Progress, and the room's own time-outs, which say more themselves.
        {RC::VORN_RC_OK, RC::VORN_RC_KO, std::nullopt},
        {RC::VORN_RC_WFC, RC::VORN_RC_UNKNOWN, std::nullopt},
        {RC::VORN_RC_DLV, RC::VORN_RC_UNKNOWN, std::nullopt},
        {RC::VORN_RC_COR, RC::VORN_RC_OK, std::nullopt},
        {RC::VUX_RC_MCT, RC::VORN_RC_UNKNOWN, std::nullopt},
        {RC::VUX_RC_MET, RC::VORN_RC_UNKNOWN, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(RC(row.status).name()) + "/" + std::string(RC(row.factor).name()));
        EXPECT_EQ(Rules::otherSideEnd(RC(row.status), RC(row.factor)), row.told);
    }
}

// ---------------------------------------------------------------- the primary start

TEST_F(LocalLinkFixture, PrimaryStepOneSendsTheRoomIdAndPreparesTheProofs) {
    request({linkRequest({{ObjParam::VOMP_PRIMARY_REPLICA}})});
    xu2(ObjMethod::VOM_VORN_LOCAL_LINK);

    ASSERT_TRUE(link().hasLinkSecret());
    const Bytes secret = *link().copyLinkSecret();
    // The size comes from the key size setting in the request, which the link keeps and reports as
    // 32 further down.
    EXPECT_EQ(secret.size(), 32u);
    // The proofs form a chain: valuePK is the digest of the secret and valueK the digest of
    // valuePK. Whoever holds valuePK can compute valueK, but not the other way round. The creating
    // side works with valueK, the entering side with valuePK.
    const Bytes valuePK = sha("SHA256", secret);
    const Bytes valueK = sha("SHA256", valuePK);
    EXPECT_EQ(link().copyValuePK(), OptBytes(valuePK));
    EXPECT_EQ(link().copyValueK(), OptBytes(valueK));
    // The room is named by an HMAC keyed with the secret, so both sides can compute the same id
    // from the secret while the reply carries only the id.
    const Bytes roomId = hmac("SHA256", secret, ProtocolLabels::MEETING_ROOM);
    // The whole list is compared, so the order of the parameters is checked as well, and an extra
    // line would fail the test.
    EXPECT_EQ(dump(reply()), (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT",
                                                       "MeetingRoom##Id=" + Base64::encode(roomId),
                                                       "Synchronize##ReplicaVuxId=sp.other", "HomeVux##NoReplica"}));
    EXPECT_EQ(engine().antiAttack, (std::vector<std::string>{"out VPO/LocalLinkK " + hexOf(valueK) + " 10",
                                                             "ref VPO/LocalLinkK " + hexOf(valueK) + " 10"}));
    EXPECT_EQ(factors().meetingRoomId, OptBytes(roomId));
    EXPECT_EQ(link().getState(), State::OIS_INIT);
    EXPECT_EQ(link().getAction(), ObjParam::VOMP_PRIMARY_REPLICA);
    EXPECT_EQ(link().getConnection(), 0);
    EXPECT_EQ(link().getLocalKeySize(), 32);
    const auto wait = engine().getWaitingControl();
    // The wait record is a pointer that is dereferenced in the lines below, so the test has to
    // stop here if step one left none.
    ASSERT_TRUE(wait);
    EXPECT_TRUE(wait->isWaitingRequest());
    // A link started this way asks for no display. Creating a room by story sets both the display
    // and the waiting request.
    EXPECT_FALSE(wait->isDisplayRequest());
    EXPECT_EQ(wait->getCommand(), WaitMessage::WAIT_MESSAGE_XW);
    EXPECT_EQ(wait->getDelay(), 3);
    EXPECT_EQ(wait->getPersonalObjectMethod(), ObjMethod::VOM_VORN_LOCAL_LINK);
    EXPECT_EQ(engine().postponed().size(), 1u);
    EXPECT_TRUE(logged("updateLf sp.source 1"));
    // The link's key for the shared secret: HMAC of the secret over the 12-letter label.
    EXPECT_EQ(link().getLinkSecondarySecret("HmacSHA256", "UTF-8"),
              OptBytes(hmac("SHA256", secret, ProtocolLabels::LOCAL_LINK)));
}

TEST_F(LocalLinkFixture, PrimaryStepOneInTheSecondaryDirectionEndsWithTheSharedSecretNote) {
    // The request names both directions and the link ends up with the secondary one, which is what
    // the check of the action below relies on.
    request({linkRequest({{ObjParam::VOMP_PRIMARY_REPLICA}, {ObjParam::VOMP_SECONDARY_REPLICA}, {ObjParam::VOMP_CONNECTION, "usb"}})});
    xu2(ObjMethod::VOM_VORN_LOCAL_LINK);
    const auto lines = dump(reply());
    // These are the four lines of the plain step one plus the note at the end. The ASSERT also
    // guards back(), which must not be called on an empty vector.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back(), "VornSecret##No");
    EXPECT_EQ(link().getAction(), ObjParam::VOMP_SECONDARY_REPLICA);
    EXPECT_EQ(link().getConnection(), 1);
}

TEST_F(LocalLinkFixture, PrimaryStepOneRefusesWeakSettingsBeforeAnythingIsSent) {
    // An empty keySize leaves the parameter out of the record altogether, which is a different
    // case from sending a zero.
    struct Row {
        std::optional<std::string> keySize;
        std::string digest;
        std::string name;
    };
    // Each row has one unacceptable value and keeps the other two good, so a refusal can be traced
    // to that value. 65 lies just past the upper limit of 64, and "NOSUCH" stands for a name that
    // is no digest at all.
    const std::vector<Row> rows = {
        {"8", "SHA-256", "HmacSHA256"},  {"65", "SHA-256", "HmacSHA256"}, {std::nullopt, "SHA-256", "HmacSHA256"},
        {"0", "SHA-256", "HmacSHA256"},  {"-1", "SHA-256", "HmacSHA256"}, {"32", "MD5", "HmacSHA256"},
        {"32", "SHA-1", "HmacSHA256"},   {"32", "SHA-256", "HmacMD5"},    {"32", "SHA-256", "HmacSHA1"},
        {"32", "NOSUCH", "HmacSHA256"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keySize.value_or("absent") + " " + row.digest + " " + row.name);
        fresh();
        identity_ = runIdentity("sp.source");
        auto record = action(MGMT, ObjMethod::VOM_VORN_LOCAL_LINK,
                             {{ObjParam::VO_PAR_WAITING_MESSAGE, "XW"},
                              {ObjParam::VO_PROF_HASH_ALGORITHM, row.digest},
                              {ObjParam::VO_PROF_NAME_ALGORITHM, row.name},
                              {ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"}});
        if (row.keySize) {
            addAll(*record, {{ObjParam::VO_PROF_LOCAL_KEY_SIZE, row.keySize}});
        }
        request({record});
        expectRefusedBeforeSending([&] { xu2(ObjMethod::VOM_VORN_LOCAL_LINK); });
        // A refusal must leave nothing to clean up: no secret in the link, no message, no proof
        // registered and no action postponed.
        EXPECT_FALSE(link().hasLinkSecret());
        EXPECT_TRUE(engine().outputs().empty());
        EXPECT_TRUE(engine().antiAttack.empty());
        EXPECT_TRUE(engine().postponed().empty());
    }
}

TEST_F(LocalLinkFixture, PrimaryStepOneStatusChecksAndReplicaChecks) {
    struct Row {
        std::string status;
        std::int32_t out;
        std::int32_t secondary;
        bool accepted;
    };
    // URM passes at 6/0 through the engine's version and at 5/6 through the secondary's, but fails
    // at 5/5, where neither is high enough. OK and MET are refused even at version 10, so a high
    // version does not open the step to other statuses.
    const std::vector<Row> rows = {
        {"URM", 6, 0, true}, {"IDP", 10, 0, true}, {"REV", 10, 0, true}, {"URM", 5, 5, false},
        {"URM", 5, 6, true}, {"OK", 10, 0, false}, {"MET", 10, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status + " at " + std::to_string(row.out));
        fresh();
        identity_ = runIdentity("sp.source");
        run->outVersion = row.out;
        run->secondaryOutVersion = row.secondary;
        request({linkRequest({{ObjParam::VOMP_R_STATUS, row.status}})});
        if (row.accepted) {
            xu2(ObjMethod::VOM_VORN_LOCAL_LINK);
            EXPECT_TRUE(link().hasLinkSecret());
        } else {
            expectRefusedBeforeSending([&] { xu2(ObjMethod::VOM_VORN_LOCAL_LINK); });
            // A new link starts as OIS_UNKNOWN, so the state has already moved when the status is
            // refused. That is why the helper used here checks only that nothing was sent, not
            // that nothing changed.
            EXPECT_EQ(link().getState(), State::OIS_INIT);
            EXPECT_TRUE(engine().outputs().empty());
        }
    }
}

TEST_F(LocalLinkFixture, AReplicaOnAnotherServerStopsTheLinkWithoutASecret) {
    // The replica lives on sp.other, which still keeps two replicas.
    factors().replicaVuxSpid = chars("sp.other");
    // The count in the answer decides: 2 replicas stop the link with GRR, while 1 lets it continue
    // in the next part.
    server(kB, NestedScript().answers({params({{ObjParam::VOMP_SYNC_VORN_MAP_REPLICA_COUNT, "2"}})}));
    request({linkRequest({{ObjParam::VOMP_PRIMARY_REPLICA}})});
    xu2(ObjMethod::VOM_VORN_LOCAL_LINK);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_GRR);
    EXPECT_FALSE(link().hasLinkSecret());
    EXPECT_FALSE(engine().getWaitingControl());
    EXPECT_TRUE(engine().outputs().empty());
    // The count is asked for exactly once, at the address of the server that holds the replica.
    // The ASSERT protects the index access in the following lines.
    ASSERT_EQ(world.exchanges().size(), 1u);
    EXPECT_EQ(world.exchanges()[0].url, kB);
    EXPECT_EQ(names(world.exchanges()[0].sent.at(0)),
              (std::vector<std::string>{"VoPar##ObjectType", "VoPar##Method", "VornMap##TargetVuxId"}));

    // One replica left there: the local replica state is dropped and the link goes on.
    fresh();
    identity_ = runIdentity("sp.source");
    // The identity is set up again after fresh(), because the question about the replica goes to
    // the address stored with sp.other.
    identity("sp.other", std::string(kB));
    factors().replicaVuxSpid = chars("sp.other");
    server(kB, NestedScript().answers({params({{ObjParam::VOMP_SYNC_VORN_MAP_REPLICA_COUNT, "1"}})}));
    request({linkRequest({{ObjParam::VOMP_PRIMARY_REPLICA}})});
    xu2(ObjMethod::VOM_VORN_LOCAL_LINK);
    EXPECT_TRUE(logged("resetLocalReplica"));
    EXPECT_TRUE(link().hasLinkSecret());
    // The link remembers that the other server was involved, so this flag is set along with the
    // dropped local state.
    EXPECT_TRUE(link().isOtherReplicaUpdated());

    // The replica server cannot be reached: "SCE".
    fresh();
    identity_ = runIdentity("sp.source");
    identity("sp.other", std::string(kB));
    factors().replicaVuxSpid = chars("sp.other");
    server(kB, NestedScript::failing());
    request({linkRequest({{ObjParam::VOMP_PRIMARY_REPLICA}})});
    xu2(ObjMethod::VOM_VORN_LOCAL_LINK);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_SCE);
    // A failed exchange is not taken as "no replica there". The link stops before it creates a
    // secret, just as it does with two replicas.
    EXPECT_FALSE(link().hasLinkSecret());
}

TEST_F(LocalLinkFixture, PrimaryStepTwoHandsOutTheCodeOnce) {
    request({linkRequest()});
    xu2(ObjMethod::VOM_VORN_LOCAL_LINK);
    // The secret is copied before the answer is processed, so that the code shown later can be
    // compared with the secret that step one created.
    const Bytes secret = *link().copyLinkSecret();
    // An answer without any record counts as consent, the same as the status "OK" in the table of
    // the next test.
    answer({});
    aok(ObjMethod::VOM_VORN_LOCAL_LINK);
    EXPECT_EQ(link().getState(), State::OIS_WAIT_FOR_SECONDARY_VORN_START);
    ASSERT_EQ(workflow().codes.size(), 1u);
    const VornCoreInput& code = workflow().codes.front();
    EXPECT_EQ(code.getLocalIndex(), std::optional<std::string>("KELMAR###VORN-MGMT/localLink"));
    EXPECT_EQ(code.getVuxUrl(), run->vuxUrl);
    ASSERT_TRUE(code.getLocalParameters());
    ASSERT_EQ(code.getLocalParameters()->size(), 1u);
    EXPECT_EQ(code.getLocalParameters()->front().getParameterName(), std::optional<std::string>("LocalLinkSecret"));
    // The code carries the secret itself, Base64 encoded, since the other installation needs it to
    // compute the same room id and proofs.
    EXPECT_EQ(code.getLocalParameters()->front().getParameterValue(), std::optional<std::string>(Base64::encode(secret)));
    EXPECT_EQ(workflow().recallSettings, (std::vector<bool>{false}));
}

TEST_F(LocalLinkFixture, PrimaryStepTwoAnswers) {
    // One answer of the server with the state, the engine status and the code that must follow
    // from it. An empty status means an answer with no record, not a record with an empty status.
    struct Row {
        std::optional<std::string> status;
        bool usb;
        State state;
        RetCode engineStatus;
        bool codeShown;
    };
    const std::vector<Row> rows = {
        {std::nullopt, false, State::OIS_WAIT_FOR_SECONDARY_VORN_START, RetCode::VORN_RC_UNKNOWN, true},
        {"OK", false, State::OIS_WAIT_FOR_SECONDARY_VORN_START, RetCode::VORN_RC_UNKNOWN, true},
        {"UMR", false, State::OIS_INIT, RetCode::VUX_RC_UMR, false},
        // No local connection here: the "USB" hand-out ends in "SPE", still waiting.
        {std::nullopt, true, State::OIS_INIT, RetCode::VORN_RC_SPE, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status.value_or("none") + (row.usb ? " usb" : ""));
        fresh();
        identity_ = runIdentity("sp.source");
        // Both arms name their type because a bare braced list cannot be an operand of the
        // conditional operator.
        request({linkRequest(row.usb ? std::initializer_list<Param>{{ObjParam::VOMP_CONNECTION, "USB"}}
                                     : std::initializer_list<Param>{})});
        xu2(ObjMethod::VOM_VORN_LOCAL_LINK);
        answer(row.status ? std::vector{params({{ObjParam::VOMP_R_STATUS, row.status}})}
                          : std::vector<std::shared_ptr<VornCoreActionRecord>>{});
        aok(ObjMethod::VOM_VORN_LOCAL_LINK);
        EXPECT_EQ(link().getState(), row.state);
        EXPECT_EQ(engine().getStatusVorn(), row.engineStatus);
        EXPECT_EQ(workflow().codes.size(), row.codeShown ? 1u : 0u);
        // The wait is still active in each row, also where the hand-out did not succeed and the
        // link stayed in OIS_INIT.
        EXPECT_TRUE(waiting());
    }
}

TEST_F(LocalLinkFixture, ARoomThatExistsTwiceGivesTwoNewSecretsAndDropsTheOldReferences) {
    request({linkRequest()});
    xu2(ObjMethod::VOM_VORN_LOCAL_LINK);
    // The list collects each secret used so far. The second round therefore compares its new
    // secret with two old ones, not just with the one before it.
    std::vector<Bytes> secrets{*link().copyLinkSecret()};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        answer({params({{ObjParam::VOMP_R_STATUS, "DMR"}})});
        // The entries of the round before are thrown away, so the comparison below sees only what
        // this answer caused.
        engine().antiAttack.clear();
        aok(ObjMethod::VOM_VORN_LOCAL_LINK);
        const Bytes secret = *link().copyLinkSecret();
        for (const auto& old : secrets) {
            EXPECT_NE(secret, old);
        }
        secrets.push_back(secret);
        const Bytes valueK = sha("SHA256", sha("SHA256", secret));
        // The link stays in OIS_INIT because the same receiving step must be able to take the
        // answer for the new room id.
        EXPECT_EQ(link().getState(), State::OIS_INIT);
        // The old reference is removed before the new one is registered. The order is part of the
        // check, since a removal at the end would take away the new entry as well.
        EXPECT_EQ(engine().antiAttack,
                  (std::vector<std::string>{"remove VPO/LocalLinkK 10", "out VPO/LocalLinkK " + hexOf(valueK) + " 10",
                                            "ref VPO/LocalLinkK " + hexOf(valueK) + " 10"}));
        EXPECT_EQ(dump(reply()),
                  (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT",
                                            "MeetingRoom##Id=" + Base64::encode(hmac("SHA256", secret,
                                                                                     ProtocolLabels::MEETING_ROOM)),
                                            "Return_Status=DMR", "Synchronize##ReplicaVuxId=sp.other",
                                            "HomeVux##NoReplica"}));
        // The code is held back until the server accepts a room, otherwise the user would pass on
        // a secret that has already been replaced.
        EXPECT_TRUE(workflow().codes.empty());
    }
}

TEST_F(LocalLinkFixture, AMovedLinkWithoutAKeySizeRefusesARoomThatExists) {
    // A moved link brings its own secret, so it is set before the link is opened. Opening with
    // true must keep it instead of creating a new one.
    link().setLinkSecret(Bytes(32, 0x11));
    request({linkRequest()});
    link().openPrimaryLink(me(), engine(), true);
    EXPECT_EQ(link().copyLinkSecret(), OptBytes(Bytes(32, 0x11)));
    // The key size stays 0 although the request is an ordinary link request. With no size there is
    // nothing to create a replacement secret from, which leads to the refusal below.
    EXPECT_EQ(link().getLocalKeySize(), 0);
    answer({params({{ObjParam::VOMP_R_STATUS, "DMR"}})});
    expectRefusedBeforeAnything([&] { link().handSecretToSecondary(me(), engine(), true); });
    EXPECT_EQ(link().copyLinkSecret(), OptBytes(Bytes(32, 0x11)));
    // A moved link hands out no code.
    answer({});
    // The same link can take a good answer after the refusal, which shows that the refusal left it
    // in OIS_INIT, the one state this step accepts.
    link().handSecretToSecondary(me(), engine(), true);
    EXPECT_TRUE(workflow().codes.empty());
    EXPECT_EQ(link().getState(), State::OIS_WAIT_FOR_SECONDARY_VORN_START);
}

// ---------------------------------------------------------------- the meeting room by story

TEST_F(LocalLinkFixture, CreatingARoomSendsTheRoomIdOfTheStory) {
    workflow().story = bytesOf("a cat and a moon");
    request({roomRequest(ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY)});
    xu2(ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY);
    const Bytes story = bytesOf("a cat and a moon");
    // The story's bytes take the place of the random secret, and the same chain of two digests is
    // built on them.
    const Bytes valueK = sha("SHA256", sha("SHA256", story));
    EXPECT_EQ(link().copyLinkSecret(), OptBytes(story));
    EXPECT_EQ(dump(reply()),
              (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT",
                                        "MeetingRoom##Id=" + Base64::encode(hmac("SHA256", story,
                                                                                 ProtocolLabels::MEETING_ROOM)),
                                        "Synchronize##ReplicaVuxId=sp.other", "HomeVux##NoReplica"}));
    EXPECT_EQ(engine().antiAttack, (std::vector<std::string>{"out VPO/LocalLinkK " + hexOf(valueK) + " 10",
                                                             "ref VPO/LocalLinkK " + hexOf(valueK) + " 10"}));
    EXPECT_EQ(link().getAction(), ObjParam::VOMP_PRIMARY_REPLICA);
    EXPECT_FALSE(link().isSecondaryVorn());
    const auto wait = engine().getWaitingControl();
    ASSERT_TRUE(wait);
    // The display request goes with rooms made by story, unlike the link that hands out a code.
    EXPECT_TRUE(wait->isDisplayRequest());
    EXPECT_TRUE(wait->isWaitingRequest());
    EXPECT_EQ(engine().postponed().size(), 1u);
    EXPECT_EQ(workflow().recallSettings, (std::vector<bool>{false}));

    // The icon travels as raw bytes in the fourth field of the parameter, with the two text fields
    // left empty. The link keeps it for the confirmation dialog.
    answer({params({{ObjParam::VOMP_R_CONFIRMATION_ICON, std::nullopt, std::nullopt, Bytes{9}}})});
    aok(ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY);
    EXPECT_EQ(link().getState(), State::OIS_WAIT_FOR_SECONDARY_VORN_START);
    EXPECT_EQ(link().getConfirmationIcon(), OptBytes(Bytes{9}));
}

TEST_F(LocalLinkFixture, EnteringARoomSendsTheProofOfTheStory) {
    workflow().story = bytesOf("a cat and a moon");
    // Both directions are given again and the secondary one is taken, while the creating side
    // above ends up with the primary one.
    request({roomRequest(ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY, {{ObjParam::VOMP_PRIMARY_REPLICA}, {ObjParam::VOMP_SECONDARY_REPLICA}})});
    xu2(ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY);
    const Bytes story = bytesOf("a cat and a moon");
    const Bytes valuePK = sha("SHA256", story);
    const Bytes valueK = sha("SHA256", valuePK);
    // The entering side sends valueK as a further line, which the creating side does not do. It
    // shows knowledge of the story without sending the story or valuePK.
    EXPECT_EQ(dump(reply()),
              (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT",
                                        "MeetingRoom##Id=" + Base64::encode(hmac("SHA256", story,
                                                                                 ProtocolLabels::MEETING_ROOM)),
                                        "Synchronize##ReplicaVuxId=sp.other", "HomeVux##NoReplica",
                                        "VSP##ValueK=" + hexOf(valueK)}));
    // The reference here is bound to valuePK, whereas the creating side binds its own to valueK.
    // Each side uses a different link of the chain, so the two entries differ although the story
    // is the same.
    EXPECT_EQ(engine().antiAttack, (std::vector<std::string>{"out VPO/LocalLinkPK " + hexOf(valuePK) + " 10",
                                                             "ref VPO/LocalLinkPK " + hexOf(valuePK) + " 10"}));
    EXPECT_EQ(link().getAction(), ObjParam::VOMP_SECONDARY_REPLICA);
    EXPECT_TRUE(link().isSecondaryVorn());
}

TEST_F(LocalLinkFixture, EnteringARoomSecondStepByTheServersAnswer) {
    struct Row {
        std::vector<Param> answer;
        State state;
        RetCode status;
        bool secretSent;
    };
    // The primary direction has to be confirmed first and sends nothing yet. The secondary
    // direction sends its note at once, even with no status in the answer. MET ends the link
    // although a direction is present, so the status outranks the direction.
    const std::vector<Row> rows = {
        {{{ObjParam::VOMP_R_STATUS, "OK"}, {ObjParam::VOMP_PRIMARY_REPLICA}}, State::OIS_CONFIRM_MEETING_ROOM, RetCode::VORN_RC_UNKNOWN,
         false},
        {{{ObjParam::VOMP_SECONDARY_REPLICA}}, State::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, RetCode::VORN_RC_UNKNOWN, true},
        {{{ObjParam::VOMP_R_STATUS, "MET"}, {ObjParam::VOMP_SECONDARY_REPLICA}}, State::OIS_FINISHED, RetCode::VUX_RC_MET, false},
    };
    for (const auto& row : rows) {
        fresh();
        identity_ = runIdentity("sp.source");
        workflow().story = bytesOf("story");
        request({roomRequest(ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY)});
        xu2(ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY);
        answer({paramsOf(row.answer)});
        aok(ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY);
        EXPECT_EQ(link().getState(), row.state);
        EXPECT_EQ(engine().getStatusVorn(), row.status);
        // A step that sent nothing leaves no reply to read, so the list is left empty in that
        // case.
        const auto lines = engine().outputs().empty() ? std::vector<std::string>{} : dump(reply());
        // Comparing the two truth values checks both ways: the note must be the entire reply where
        // it is expected, and must not be the reply elsewhere.
        EXPECT_EQ(lines == std::vector<std::string>{"VornSecret##No"}, row.secretSent);
        // The final state must also stop the wait and report the end to the workflow exactly once.
        if (row.state == State::OIS_FINISHED) {
            EXPECT_FALSE(waiting());
            EXPECT_EQ(workflow().localCommunicationsFinished, 1);
        }
    }
}

TEST_F(LocalLinkFixture, AStoryGivenUpEndsWithoutARoomAndClearsTheWait) {
    for (const ObjMethod method : {ObjMethod(ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY), ObjMethod(ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY)}) {
        SCOPED_TRACE(std::string(method.getValue().value_or("?")));
        fresh();
        identity_ = runIdentity("sp.source");
        // An empty optional stands for a user who gave no story, which is reported as NAU and not
        // as an error.
        workflow().story.reset();
        request({roomRequest(method)});
        xu2(method);
        EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_NAU);
        EXPECT_TRUE(engine().outputs().empty());
        EXPECT_TRUE(engine().antiAttack.empty());
        EXPECT_TRUE(engine().postponed().empty());
        const auto wait = engine().getWaitingControl();
        // The wait record itself remains and only its two requests are cleared, so code that holds
        // the record sees that there is nothing left to wait for.
        ASSERT_TRUE(wait);
        EXPECT_FALSE(wait->isWaitingRequest());
        EXPECT_FALSE(wait->isDisplayRequest());
    }
}

TEST_F(LocalLinkFixture, CreatingARoomRefusesAServerFailureAndWeakNames) {
    workflow().story = bytesOf("story");
    request({roomRequest(ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY, {{ObjParam::VOMP_R_STATUS, "KO"}})});
    expectRefusedBeforeSending([&] { xu2(ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY); });
    EXPECT_EQ(link().getState(), State::OIS_INIT);
    // The server's status is checked before the user is asked, so nobody types a story for a room
    // that cannot be created.
    EXPECT_EQ(workflow().storyQuestions, 0);

    fresh();
    identity_ = runIdentity("sp.source");
    workflow().story = bytesOf("story");
    // The digest is an accepted one and only the HMAC name is weak, so the refusal must come from
    // the check of that name.
    auto record = action(MGMT, ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY,
                         {{ObjParam::VO_PAR_WAITING_MESSAGE, "XW"},
                          {ObjParam::VO_PAR_STORY_KEY, "0"},
                          {ObjParam::VO_PAR_STORY_KEYBOARD_HMAC, "HmacMD5"},
                          {ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"},
                          {ObjParam::VO_PROF_HASH_ALGORITHM, "SHA-256"}});
    request({record});
    expectRefusedBeforeSending([&] { xu2(ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY); });
    EXPECT_TRUE(engine().outputs().empty());
}

// ---------------------------------------------------------------- replica direction and home server

TEST_F(LocalLinkFixture, AutomaticDirectionSetsTheReplicaFactorTarget) {
    // The target flag depends on two things, the direction named by the server and the role of
    // this installation.
    struct Row {
        std::string direction;
        bool secondaryVorn;
        std::optional<bool> target;  // none: the unsupported-feature error
    };
    // The target is the side opposite to the one named: PrimaryReplica makes the secondary the
    // target and SecondaryReplica makes the primary the target. Directions that copy nothing leave
    // the flag false, and the home direction is refused just like an unknown word.
    const std::vector<Row> rows = {
        {"PrimaryReplica", true, true},   {"PrimaryReplica", false, false}, {"SecondaryReplica", true, false},
        {"SecondaryReplica", false, true}, {"None", false, false},           {"PrimaryVerification", false, false},
        {"HomeImplicitPrimaryReplica", false, std::nullopt}, {"nonsense", false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.direction + (row.secondaryVorn ? " on the secondary" : " on the primary"));
        fresh();
        identity_ = runIdentity("sp.source");
        // The secondary role is gained by entering a room, so that step has to run before the
        // direction is read. Without it the link counts as the primary.
        if (row.secondaryVorn) {
            workflow().story = bytesOf("story");
            request({roomRequest(ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY)});
            xu2(ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY);
        }
        answer({params({{ObjParam::VOMP_AUTOMATIC_REPLICA_DIRECTION, row.direction}})});
        if (!row.target) {
            expectRefusedBeforeAnything([&] { link().automaticDirection(engine()); });
            // The flag must not be changed by a direction that was refused.
            EXPECT_FALSE(link().isTargetVornRf());
        } else {
            link().automaticDirection(engine());
            EXPECT_EQ(link().isTargetVornRf(), *row.target);
        }
    }
}

TEST_F(LocalLinkFixture, AServerNamedHomeIsTakenOnlyWhenItIsOneOfTheUsersIdentities) {
    factors().homeSpid = chars("sp.home");
    factors().homeUrl = std::string(kHome);
    identity("sp.replica", std::string("https://replica.example/VUX/services/R3"));
    // The address differs from the stored identity only in the case of the scheme and host, and it
    // still counts as the same server.
    answer({params({{ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID, "sp.replica", "HTTPS://REPLICA.example/VUX/services/R3"}})});
    link().changeMyHomeVux(engine());
    EXPECT_EQ(factors().homeSpid, chars("sp.replica"));
    // The home before the change is kept in the link, so it remains known after the factors have
    // been overwritten.
    EXPECT_EQ(link().getOldHomeVuxSpid(), chars("sp.home"));

    // A stranger named as home: refused, the stored home stays.
    answer({params({{ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID, "sp.stranger", "https://evil.example/VUX/services/R3"}})});
    expectRefusedBeforeSending([&] { link().changeMyHomeVux(engine()); });
    EXPECT_EQ(factors().homeSpid, chars("sp.replica"));
    // A known id is not enough: the address has to match the stored identity too, or a familiar
    // name could redirect the home to another server.
    answer({params({{ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID, "sp.replica", "https://evil.example/VUX/services/R3"}})});
    expectRefusedBeforeSending([&] { link().changeMyHomeVux(engine()); });
    // The address is still the one from the accepted answer, in the server's own spelling, so
    // neither refusal touched it.
    EXPECT_EQ(factors().homeUrl, std::optional<std::string>("HTTPS://REPLICA.example/VUX/services/R3"));
}

TEST_F(LocalLinkFixture, TheServerListByVersion) {
    struct Row {
        std::int32_t out;
        std::int32_t secondary;
        std::vector<std::string> sent;
    };
    // At 9/9 nothing is sent, and a 10 on either side is enough for the full list. The values 0
    // show that the other version plays no part once one of them qualifies.
    const std::vector<Row> rows = {
        {9, 9, {}},
        {10, 0, {"Synchronize##ReplicaVuxId=sp.other", "VornMap##HomeVuxSpid=sp.home",
                 std::string("HomeVux##ReplicaHomeVuxSpid=sp.home|") + kHome, "HomeVux##ReplicaHomeVuxUrl"}},
        {0, 10, {"Synchronize##ReplicaVuxId=sp.other", "VornMap##HomeVuxSpid=sp.home",
                 std::string("HomeVux##ReplicaHomeVuxSpid=sp.home|") + kHome, "HomeVux##ReplicaHomeVuxUrl"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.out) + "/" + std::to_string(row.secondary));
        fresh();
        identity_ = runIdentity("sp.source");
        // The second identity is needed for the list: with only the installation's own there would
        // be no other server to report.
        identity("sp.other", std::string(kB));
        run->outVersion = row.out;
        run->secondaryOutVersion = row.secondary;
        factors().homeSpid = chars("sp.home");
        factors().homeUrl = std::string(kHome);
        factors().secret = Bytes(32, 1);
        link().addReplicaVuxList(engine(), me());
        ASSERT_TRUE(link().getReplicaVuxRecords());
        // The two records are collected at each version, also at 9/9 where nothing is sent. The
        // version decides only about sending and about preparing the home parameters.
        EXPECT_EQ(link().getReplicaVuxRecords()->size(), 2u);
        const auto lines = engine().outputs().empty() ? std::vector<std::string>{} : dump(reply());
        EXPECT_EQ(lines, row.sent);
        EXPECT_EQ(logged("initHomeVuxParams"), row.out >= 10 || row.secondary >= 10);
        // Sending the server list is kept apart from the note about the shared secret, so this
        // flag has to stay false in each row.
        EXPECT_FALSE(link().isNoSharedSecretSent());
    }
}

}  // namespace
}  // namespace vorn::test
