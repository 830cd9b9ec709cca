/*
 * Checks a meeting room in three settings. Direct calls to open, enter and poll run through the
 * digest chain from a secret to its proof, check and successor values. A fixture then drives a
 * real local link against the room, carrying ids, statuses and verdicts by hand between the two;
 * there the room has to be opened first, then entered, then polled. The relay tests exchange whole
 * messages, which a script answers from what the sides sent, and check logging, waiting and the
 * conversion between records and round parameters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../objects/LocalLinkFixture.h"
#include "PeerMeetingRoom.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "platform/run/SleepInterrupt.h"
#include "protocol/messages/parts/LocalParameterType.h"

namespace vorn::test {
namespace {

using namespace shorthand;

// One step of the hash chain used throughout: applied once to the secret it gives the entrant's
// proof (PK), twice the value the primary opens the room with (K), three times the successor
// value.
Bytes digestOf(const Bytes& data) { return *VornCryptoServices::doDigest(data, "SHA-256"); }

TEST(PeerMeetingRoomTest, RoomsOpenEnterAndJudgeTheProof) {
    PeerMeetingRoom rooms;
    const Bytes secret(32, 0x33);
    const Bytes valuePK = digestOf(secret);
    const Bytes valueK = digestOf(valuePK);
    const Bytes room{1, 2, 3};
    // Entering an id that nobody has opened is answered UMR and creates no room, since the open
    // that follows still succeeds.
    EXPECT_EQ(rooms.enter(room, valuePK).status, "UMR");
    EXPECT_EQ(rooms.open(room, valueK).status, "OK");
    // An id can be opened once: the repeat is refused even though it brings the same value.
    EXPECT_EQ(rooms.open(room, valueK).status, "DMR");
    // UMR has a second use here: the room exists, but nobody has entered it yet, so the primary
    // has to go on polling.
    EXPECT_EQ(rooms.poll(room).status, "UMR");
    const auto entered = rooms.enter(room, valuePK);
    // The proof holds because its digest is the value given at open: SHA-256 of valuePK is valueK.
    // The room never needs the secret itself.
    EXPECT_EQ(entered.linkPK, std::optional<bool>(true));
    const auto answer = rooms.poll(room);
    EXPECT_EQ(answer.status, "OK");
    EXPECT_EQ(answer.linkK, std::optional<bool>(true));
    // The successor is one digest further than valueK and is given out only after a right proof.
    EXPECT_EQ(answer.successor, OptBytes(digestOf(valueK)));

    // Arms a single refusal for the next open, whatever its id. Room 9 was never opened, yet gets
    // DMR first; the same call then succeeds, so the refused attempt left no room behind.
    rooms.answerDmrOnce();
    EXPECT_EQ(rooms.open(Bytes{9}, valueK).status, "DMR");
    EXPECT_EQ(rooms.open(Bytes{9}, valueK).status, "OK");
    // A wrong proof: no successor value and two refusals.
    rooms.enter(Bytes{9}, Bytes(32, 0x44));
    EXPECT_FALSE(rooms.poll(Bytes{9}).successor.has_value());
    // A second poll still reports the failed proof, so polling does not use up the entrant's
    // result.
    EXPECT_EQ(rooms.poll(Bytes{9}).linkK, std::optional<bool>(false));
}

// The primary link against the peer's rooms, with a scripted second installation
// that scans the code, or a stranger that names the room without the secret.
class MeetingRoomLinkTest : public LocalLinkFixture {
protected:
    // Step 1 and 2 against the room: the room is open and the code shown.
    Bytes openRoom() {
        // Brings the link to the point where it has sent a room id. The calls have to stay in this
        // order, because sentRoomId reads the reply that they produce.
        request({linkRequest()});
        engine().setoMethod(ObjMethod::VOM_VORN_LOCAL_LINK);
        xu2(ObjMethod::VOM_VORN_LOCAL_LINK);
        Bytes roomId = sentRoomId();
        // The id comes from the link and not from the test, so the room is opened with what was
        // really sent, together with the link's own check value.
        auto opened = rooms.open(roomId, *link().copyValueK());
        // Each DMR goes back to the link, which must then send another id. The id is an HMAC of
        // the secret under a fixed label, so a new id means a new secret; that is why both the id
        // and the check value are read again for each attempt.
        while (opened.status == "DMR") {
            answer({paramsOf({{ObjParam::VOMP_R_STATUS, "DMR"}})});
            aok(ObjMethod::VOM_VORN_LOCAL_LINK);
            roomId = sentRoomId();
            opened = rooms.open(roomId, *link().copyValueK());
        }
        // The status that ended the loop is still owed to the link. Without this answer it would
        // not learn that its room is open, and would show no code.
        answer({paramsOf({{ObjParam::VOMP_R_STATUS, opened.status}})});
        aok(ObjMethod::VOM_VORN_LOCAL_LINK);
        return roomId;
    }
    // Searches the link's latest reply for the room id, which travels as Base64 text. A parameter
    // without a text value is decoded as an empty string.
    Bytes sentRoomId() {
        for (const auto& p : reply().getParameters()) {
            if (p->getParameterName() == ObjParam::VOMP_MEETING_ROOM_ID) {
                return Base64::decode(VornCoreChars::toUtf8(p->getCharParameterValue()).value_or(""));
            }
        }
        // ADD_FAILURE is used because the ASSERT macros return without a value and so cannot stand
        // in a function that returns Bytes. The test goes on with an empty id but is marked as
        // failed.
        ADD_FAILURE() << "no room id sent";
        return {};
    }
    // The second installation: the secret from the scanned code, then its room and proof.
    void secondEnters(bool knowsSecret) {
        // Exactly one code is expected even when a first room was refused, so the link may show
        // its code only once a room is open. A failed ASSERT leaves just this helper; the calling
        // test continues.
        ASSERT_EQ(workflow().codes.size(), 1u);
        const auto& parameter = workflow().codes.front().getLocalParameters()->front();
        const Bytes secret = Base64::decode(parameter.getParameterValue().value_or(""));
        // Has to match the link's own derivation in label, algorithm and coding. With any
        // difference the entrant would arrive at another id, and the primary would go on waiting
        // in an empty room.
        const Bytes roomId =
            VornCryptoServices::hmacSecondaryKey(secret, ProtocolLabels::MEETING_ROOM, "HmacSHA256", "UTF-8");
        // The stranger gets the right room id but a made-up proof, so that the refusal comes from
        // the proof and not from an unknown room.
        entrantValuePK = knowsSecret ? digestOf(secret) : Bytes(32, 0x99);
        rooms.enter(roomId, entrantValuePK);
    }
    // One wait cycle of the primary with the room's answer.
    void waitCycle(const Bytes& roomId) {
        const auto polled = rooms.poll(roomId);
        // The status is passed on in each cycle, the successor value only when the room gave one,
        // which it does after a right proof.
        std::vector<Param> sent{{ObjParam::VOMP_R_STATUS, polled.status}};
        if (polled.successor) {
            sent.push_back({ObjParam::VOMP_VSP_SUCCESSOR_K, std::nullopt, std::nullopt, polled.successor});
        }
        // The proof's verdict is handed to the engine from the room's judgement. Clearing first
        // keeps a verdict of an earlier cycle from counting in this one; if the room has judged
        // nothing, the link gets no verdict at all.
        engine().verdicts.clear();
        if (polled.linkK) {
            engine().verdicts["VPO/LocalLinkK"] = *polled.linkK;
        }
        // The answer and the verdict both have to be in place before xuwr runs the cycle that
        // reads them.
        answer({paramsOf(sent)});
        xuwr();
    }

    // GoogleTest builds a new fixture object for each test, so opened ids and an armed DMR do not
    // carry over from one test to the next.
    PeerMeetingRoom rooms;
    // What the entrant presented, kept so that a test can compare it with the proof the primary
    // sends later. It is empty until secondEnters has run.
    Bytes entrantValuePK;
};

TEST_F(MeetingRoomLinkTest, TheSecondInstallationReachesTheSharedSecretStep) {
    // Has to come before openRoom: the first open is then refused, and the test also covers the
    // retry with a new id.
    rooms.answerDmrOnce();
    const Bytes roomId = openRoom();
    ASSERT_EQ(link().getState(), State::OIS_WAIT_FOR_SECONDARY_VORN_START);
    // Nobody there yet: the link waits on.
    waitCycle(roomId);
    EXPECT_EQ(link().getState(), State::OIS_WAIT_FOR_SECONDARY_VORN_START);
    EXPECT_TRUE(waiting());

    secondEnters(true);
    waitCycle(roomId);
    EXPECT_EQ(link().getState(), State::OIS_DO_SHARED_SECRET_SYNC);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);
    // The primary's own proof goes to the room: the digest of the secret, as the entrant computed it.
    bool proofSent = false;
    // The flag stays false if the parameter is missing and also if its value differs, so the one
    // check after the loop covers both cases.
    for (const auto& p : reply().getParameters()) {
        if (p->getParameterName() == ObjParam::VOMP_VSP_VALUE_PK) {
            proofSent = p->getByteParameterValue() == OptBytes(entrantValuePK);
        }
    }
    EXPECT_TRUE(proofSent);
}

TEST_F(MeetingRoomLinkTest, AStrangerInTheRoomEndsTheLink) {
    const Bytes roomId = openRoom();
    secondEnters(false);
    waitCycle(roomId);
    EXPECT_EQ(link().getState(), State::OIS_DO_FINISH);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VUX_RC_MAD);
    // The whole reply is compared, not just its status: anything more, such as the primary's own
    // proof, would reach a stranger and fails the test.
    EXPECT_EQ(dump(reply()), (std::vector<std::string>{"VoPar##ObjectType=KELMAR###VORN-MGMT", "Return_Status=MAD"}));
    // The next cycle ends the link without anything more for the stranger.
    answer({});
    xuwr();
    EXPECT_EQ(link().getState(), State::OIS_FINISHED);
    EXPECT_FALSE(waiting());
}

// ---------------------------------------------------------------- the second half

using Side = PeerMeetingRoom::Side;

// Wraps a single record as a message, the form that both the exchanges and the script's answers
// take.
PeerMeetingRoom::Message carrying(std::shared_ptr<VornCoreActionRecord> record) {
    PeerMeetingRoom::Message message;
    message.records.push_back(std::move(record));
    return message;
}

TEST(PeerMeetingRoomRelayTest, TheScriptAnswersInjectedCodesComeFirstAndEverythingIsLogged) {
    PeerMeetingRoom room;
    // The script builds the answer for the side that has just sent: WFC for the primary, OK for
    // the secondary. It then copies over only the parameters named in the relay list.
    room.setScript([](Side side, const PeerMeetingRoom::Message& sent, PeerMeetingRoom&) {
        auto record = PeerMeetingRoom::status(side == Side::PRIMARY ? "WFC" : "OK");
        PeerMeetingRoom::relay(*record, sent.records, {"LF##InternalKey", "Break##Replica"});
        return carrying(record);
    });
    // Injected answers wait in order for one side and are used up one per exchange: the secondary
    // gets UMR, then the redirect with RHM, and only its third exchange gets the script's answer.
    // The primary's exchange is not touched by them.
    room.inject(Side::SECONDARY, "UMR");
    room.injectRedirect(Side::SECONDARY, "sp.home", "https://home.example/VUX");
    auto sent = PeerMeetingRoom::status("MRC");
    sent->addActionParameter(VornObjectParameter::VOMP_SYNC_LF_INTERNAL_KEY, OptBytes(Bytes{0xAB}));
    sent->addActionParameter(VornObjectParameter::VOMP_BREAK_REPLICA);
    // This parameter is not in the relay list, so it must be missing from the scripted answer
    // below.
    sent->addActionParameter(VornObjectParameter::VOMP_MEETING_ROOM_ID, std::string("x"));
    EXPECT_EQ(PeerMeetingRoom::lines(*room.exchange(Side::SECONDARY, carrying(sent)).records.at(0)),
              (std::vector<std::string>{"Return_Status=UMR"}));
    EXPECT_EQ(PeerMeetingRoom::lines(*room.exchange(Side::SECONDARY, carrying(sent)).records.at(0)),
              (std::vector<std::string>{"Return_Status=RHM",
                                        "HomeVux##ReplicaHomeVuxSpid=sp.home|https://home.example/VUX"}));
    // Byte values are printed in hex, so 0xAB becomes "ab"; a parameter without a value is printed
    // as its bare name.
    EXPECT_EQ(PeerMeetingRoom::lines(*room.exchange(Side::SECONDARY, carrying(sent)).records.at(0)),
              (std::vector<std::string>{"Return_Status=OK", "LF##InternalKey=ab", "Break##Replica"}));
    EXPECT_EQ(PeerMeetingRoom::lines(*room.exchange(Side::PRIMARY, carrying(sent)).records.at(0)).front(),
              "Return_Status=WFC");
    const auto log = room.log();
    // Four exchanges give eight entries, since each one logs the message to the room and then its
    // answer. Entry 0 is therefore the secondary's first message and entry 1 the injected UMR.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0].side, Side::SECONDARY);
    EXPECT_TRUE(log[0].toRoom);
    EXPECT_EQ(log[0].records.at(0).at(0), "Return_Status=MRC");
    EXPECT_FALSE(log[1].toRoom);
    // Exchanges answered by an injected code count as sent too: two injected and one scripted make
    // three for the secondary.
    EXPECT_EQ(room.sent(Side::SECONDARY), 3);
    EXPECT_EQ(room.sent(Side::PRIMARY), 1);
    // The change counter rises once per exchange, not once per log entry.
    EXPECT_EQ(room.changes(), 4u);
}

TEST(PeerMeetingRoomRelayTest, APauseWaitsOnlyWhileTheOtherSideHasNotMovedOn) {
    PeerMeetingRoom room;
    room.setScript([](Side, const PeerMeetingRoom::Message&, PeerMeetingRoom&) { return PeerMeetingRoom::Message{}; });
    SleepInterrupt wake;
    room.exchange(Side::PRIMARY, {});
    // The secondary has not exchanged since: the primary moved on, it does not wait.
    EXPECT_TRUE(room.waitForOther(Side::SECONDARY, wake, 0));
    // The primary exchanged last: it waits, and its own wake-up ends the wait.
    wake.raise();
    // The wake-up was raised before the wait began and still ends it, so it is not lost. False
    // says that the wait ended without the other side having moved on.
    EXPECT_FALSE(room.waitForOther(Side::PRIMARY, wake, 60'000));
    // A separate interrupt is needed, because the first one has already been raised and could end
    // the next wait early.
    SleepInterrupt other;
    // The secondary may exchange before or during the wait. Both orders must give true, since what
    // counts is whether it has moved on since the primary's last exchange.
    std::thread secondary([&] { room.exchange(Side::SECONDARY, {}); });
    EXPECT_TRUE(room.waitForOther(Side::PRIMARY, other, 60'000));
    // Joining first fixes the order: the primary's next exchange is then surely the later one, so
    // it would have to wait if the other side had not left.
    secondary.join();
    room.exchange(Side::PRIMARY, {});
    room.leave(Side::SECONDARY);
    // A side that has left counts as having moved on, so nobody waits out the long limit for it.
    EXPECT_TRUE(room.waitForOther(Side::PRIMARY, other, 60'000));
}

TEST(PeerMeetingRoomRelayTest, TheRoomIdIsTheServersHmacOfTheLabel) {
    const Bytes secret(32, 0x42);
    // The same id that secondEnters derives from a scanned code. Both installations compute it on
    // their own, and they meet only if the results are equal.
    EXPECT_EQ(PeerMeetingRoom::roomIdOf(secret), hmac("SHA256", secret, ProtocolLabels::MEETING_ROOM));
}

// Over a peer the room reads a round's parameters as records and answers
// with records as parameters: positions by "@@@", byte values as they are.
TEST(PeerMeetingRoomRelayTest, RoundParametersAndRecordsConvertBothWays) {
    auto first = PeerMeetingRoom::status("OK");
    // The byte 0xff occurs in no valid UTF-8 text and 0x00 would end a C string, so a conversion
    // that goes through text would show up here.
    first->addActionParameter(ObjParam::VOMP_VSP_VALUE_PK, OptBytes(Bytes{0x00, 0xff, 0x10}));
    auto second = std::make_shared<VornCoreActionRecord>();
    second->addActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID, OptChars(chars("sp.home")),
                               OptChars(chars("https://home.example/")));
    const auto parameters = PeerMeetingRoom::parametersOf({first, second});
    // Two parameters of the first record and one of the second. The number after "@@@" is the
    // record's position, not the parameter's, so the names end in 0, 0 and 1.
    ASSERT_EQ(parameters.size(), 3U);
    EXPECT_EQ(parameters[0].name, "Return_Status@@@0");
    EXPECT_EQ(parameters[1].name, "VSP##ValuePK@@@0");
    EXPECT_EQ(parameters[1].value, OptBytes(Bytes({0x00, 0xff, 0x10})));
    EXPECT_EQ(parameters[2].name, "HomeVux##ReplicaHomeVuxSpid@@@1");
    EXPECT_EQ(parameters[2].secondary, OptBytes(bytesOf("https://home.example/")));
    // A single record goes without positions.
    EXPECT_EQ(PeerMeetingRoom::parametersOf({second}).front().name, "HomeVux##ReplicaHomeVuxSpid");

    // Reading back groups the parameters by that position: three parameters become two records
    // again.
    const auto records = PeerMeetingRoom::recordsOf(parameters);
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(PeerMeetingRoom::lines(*records[0]), PeerMeetingRoom::lines(*first));
    EXPECT_EQ(PeerMeetingRoom::lines(*records[1]), PeerMeetingRoom::lines(*second));
    // The status must come back as a return code that the record can look up, not merely as the
    // text "OK".
    EXPECT_EQ(records[0]->getExtObjectStatus(ObjParam::VOMP_R_STATUS), RetCode::VORN_RC_OK);
}

// A parameter as the wire has it: name, then value and secondary value in hex.
std::string wire(const PeerParameter& q) {
    // A missing value is written "-" and an empty one "0x", so the comparison tells them apart.
    // Each byte gives two digits: for 0xab, the high half 10 picks 'a' and the low half 11 picks
    // 'b'.
    const auto hexOf = [](const OptBytes& bytes) {
        if (!bytes) {
            return std::string("-");
        }
        static const char* digits = "0123456789abcdef";
        std::string out = "0x";
        for (const auto b : *bytes) {
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    };
    return q.name + " " + hexOf(q.value) + " " + hexOf(q.secondary);
}

std::vector<std::string> wires(const std::vector<PeerParameter>& parameters) {
    std::vector<std::string> out;
    for (const auto& q : parameters) {
        out.push_back(wire(q));
    }
    return out;
}

// A record of the local-factor synchronisation: object type, method, then the head.
std::shared_ptr<VornCoreActionRecord> synchro(ObjMethod method, ObjType type = ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO) {
    // Builds the head that the synchronisation records share; callers append their own parameters
    // after it. Order matters, since the wire forms are compared one by one.
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(EOPTypeName(type));
    record->setAction(method);
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_VORN_TIME_STAMP, std::string("1767225600000"));
    record->addActionParameter(ObjParam::VOMP_SYNC_EVENT_ID, std::string("3f2c9a10-0001"));
    record->addActionParameter(ObjParam::VOMP_VORN_VERSION, std::string("1.2"));
    return record;
}

// What one installation sends to the room, relayed whole by the script,
// reaches the other one as it was sent, over the peer's round form both
// ways: names with their record positions, values and secondary values
// byte for byte (encrypted references and picture hashes are no text), in
// the same order, read back as records of the same object type and method.
TEST(PeerMeetingRoomRelayTest, EachRecordKindReachesTheOtherSideAsItWasSent) {
    const Bytes reference{0x00, 0xff, 0xc3, 0x28, 0x80};
    const Bytes image{0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0xfe};
    const Bytes hash{0xc0, 0xaf, 0xed, 0xa0, 0x80};
    const Bytes internalKey{0xde, 0xad, 0xbe, 0xef, 0x00, 0xf8, 0x88};
    using Make = std::function<PeerMeetingRoom::Records()>;
    const auto factorRecord = [&](ObjMethod method) {
        auto record = synchro(method);
        record->addActionParameter(ObjParam::VO_PAR_SYNC_OBJECT_TYPE, std::string("KELMAR###VORN-MGMT"));
        record->addActionParameter(ObjParam::VOMP_PRIMARY_REPLICA);
        record->addActionParameter(ObjParam::VOMP_VERIFY_LF_ID, std::string("lf-7"));
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_TECHNOLOGY, std::string("1"));
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_ID, std::string("board-1"));
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY, OptBytes(image), OptBytes(hash));
        // The same name appears a second time with other bytes, so parameters may be neither
        // merged nor looked up by name on the way.
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY, OptBytes(Bytes{0x01}), OptBytes(Bytes{0xff, 0x00}));
        record->addActionParameter(ObjParam::VO_PAR_VORN_USED_SECRET_ID, std::string("9"));
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, std::string("sp.home"));
        // Mixes a byte value with a text as its secondary value, so each of the two has to keep
        // its own content.
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_REFERENCE, OptBytes(reference), OptChars(chars("101")));
        return record;
    };
    const auto replicaFactor = [&](ObjMethod method) {
        auto record = synchro(method);
        record->addActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR);
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_TECHNOLOGY, std::string("5"));
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, std::string("sp.home"));
        record->addActionParameter(ObjParam::VOMP_VERIFY_LF_OBJECT_NAME, std::string("KELMAR###VORN-MGMT"));
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_REFERENCE, OptBytes(reference), OptChars(chars("1")));
        record->addActionParameter(ObjParam::VO_PAR_VORN_USED_SECRET_ID, std::string("9"));
        record->addActionParameter(ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, std::string("VPO/ReplicaFactor"));
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_TYPE, std::string("5"));
        return record;
    };
    const auto acknowledgement = [] {
        auto record = synchro(ObjMethod::VOM_SYNCHRONIZE_RF_ACK);
        record->addActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR);
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, std::string("sp.home"));
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, std::string("sp.other"));
        return record;
    };
    const auto management = [](ObjMethod method, const char* status) {
        auto record = std::make_shared<VornCoreActionRecord>();
        record->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        record->setAction(method);
        // The status is created from its text, so that one helper serves rows with different
        // codes.
        record->addStatusParameter(ObjParam::VOMP_R_STATUS, VornReturnCode::create(std::optional<std::string_view>(status)));
        return record;
    };
    // Each row holds a function instead of finished records, so every run builds fresh ones and no
    // run can see records that an earlier one has touched.
    const struct Row {
        const char* kind;
        Make records;
    } rows[] = {
        {"statuses",
         [] {
             auto record = PeerMeetingRoom::status("COR");
             record->addStatusParameter(ObjParam::VOMP_R_SECONDARY_STATUS, RetCode::VORN_RC_WFC);
             return PeerMeetingRoom::Records{record};
         }},
        {"a factor record", [&] { return PeerMeetingRoom::Records{factorRecord(ObjMethod::VOM_SYNCHRONIZE_NEW_LF)}; }},
        {"the object records",
         [&] {
             auto secret = synchro(ObjMethod::EOM_SYNCHRONIZE_XOBJECT);
             secret->addActionParameter(ObjParam::VO_PAR_SYNC_OBJECT_TYPE, std::string("KELMAR###VORN-MGMT"));
             secret->addActionParameter(ObjParam::VOMP_PRIMARY_REPLICA);
             secret->addActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY, OptBytes(internalKey));
             secret->addActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, std::string("9"));
             secret->addActionParameter(ObjParam::VOMP_SYNC_LF_VERIFIED);
             return PeerMeetingRoom::Records{secret, factorRecord(ObjMethod::EOM_SYNCHRONIZE_XOBJECT)};
         }},
        {"the replica-factor records",
         [&] {
             return PeerMeetingRoom::Records{replicaFactor(ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF),
                                             replicaFactor(ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF_FINAL)};
         }},
        {"their acknowledgement", [&] { return PeerMeetingRoom::Records{acknowledgement()}; }},
        {"a status with the replica factor and its acknowledgement",
         [&] {
             return PeerMeetingRoom::Records{management(ObjMethod::VOM_VORN_LOCAL_LINK, "OK"),
                                             replicaFactor(ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF), acknowledgement()};
         }},
        {"the shared secret",
         [&] {
             auto record = management(ObjMethod::VOM_VORN_LOCAL_LINK, "OK");
             record->addActionParameter(ObjParam::VOMP_VORN_VERSION, std::string("1"));
             record->addActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY, OptBytes(internalKey));
             // The smallest signed 64-bit number, sent as text: its sign and all its digits have
             // to arrive unchanged.
             record->addActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, std::string("-9223372036854775808"));
             return PeerMeetingRoom::Records{record};
         }},
        {"no shared secret",
         [&] {
             auto record = management(ObjMethod::VOM_VORN_LOCAL_LINK, "OK");
             record->addActionParameter(ObjParam::VO_PAR_VORN_NO_SECRET);
             return PeerMeetingRoom::Records{record};
         }},
        {"a break",
         [&] {
             auto record = management(ObjMethod::VOM_DUMMY, "LLF");
             record->addActionParameter(ObjParam::VOMP_BREAK_REPLICA);
             record->addStatusParameter(ObjParam::VO_PROF_LF_STATUS, RetCode::VORN_RC_LLF);
             return PeerMeetingRoom::Records{record};
         }},
        {"an end", [&] { return PeerMeetingRoom::Records{management(ObjMethod::VOM_VORN_LOCAL_LINK_END, "URM")}; }},
    };
    for (const auto& row : rows) {
        // Each kind travels in both directions, each time through a new room, so the last message
        // of an earlier run cannot be relayed by mistake.
        for (const Side from : {Side::PRIMARY, Side::SECONDARY}) {
            SCOPED_TRACE(std::string(row.kind) + (from == Side::PRIMARY ? " from the primary" : " from the secondary"));
            PeerMeetingRoom room;
            // The script relays the other side's last message whole to a side that sent nothing.
            room.setScript([](Side side, const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
                PeerMeetingRoom::Message answer;
                // Empty as long as the other side has sent nothing. The sender's own round
                // therefore gets an empty answer, and only the side that sends no records receives
                // the relayed ones.
                const auto other = r.last(side == Side::PRIMARY ? Side::SECONDARY : Side::PRIMARY);
                if (sent.records.empty() && other) {
                    answer.records = other->records;
                }
                return answer;
            });
            const auto round = [&](Side side, std::vector<PeerParameter> parameters) {
                VornPeer::Round r;
                using Kind = VornPeer::Round::Kind;
                // The hook is given no side, only the kind of round: EXUSE_WAIT stands for the
                // primary and SECONDARY_WAIT for the secondary.
                r.kind = side == Side::PRIMARY ? Kind::EXUSE_WAIT : Kind::SECONDARY_WAIT;
                r.parameters = std::move(parameters);
                const auto answer = room.hook()(r);
                // If the hook gives no answer, the round counts as one without parameters.
                return answer ? answer->parameters : std::vector<PeerParameter>{};
            };
            const PeerMeetingRoom::Records records = row.records();
            const std::vector<PeerParameter> sent = PeerMeetingRoom::parametersOf(records);
            EXPECT_TRUE(round(from, sent).empty());
            const std::vector<PeerParameter> got = round(from == Side::PRIMARY ? Side::SECONDARY : Side::PRIMARY, {});
            // Compares names with positions, values and order at once, before anything is read
            // back, so a loss on the way is told apart from one in recordsOf.
            EXPECT_EQ(wires(got), wires(sent));
            const auto read = PeerMeetingRoom::recordsOf(got);
            ASSERT_EQ(read.size(), records.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(read[i]->getObjectType(), records[i]->getObjectType()) << i;
                EXPECT_EQ(read[i]->getAction(), records[i]->getAction()) << i;
                EXPECT_EQ(PeerMeetingRoom::lines(*read[i]).size(), records[i]->getParameters().size()) << i;
            }
        }
    }
}

// A room opened with only a check of the primary's item judges the entrant
// by it and learns the proof value once the entrant proved it.
TEST(PeerMeetingRoomTest, ARoomOpenedWithACheckJudgesByIt) {
    const Bytes valuePK = digestOf(Bytes(32, 0x44));
    const Bytes valueK = digestOf(valuePK);
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right);
        PeerMeetingRoom rooms;
        const Bytes room{7};
        // The room is given a test instead of the value. It has to call it with the digest of the
        // entrant's proof, not the proof itself: only SHA-256 of valuePK equals valueK.
        ASSERT_EQ(rooms.open(room, [&](const Bytes& candidate) { return candidate == valueK; }).status, "OK");
        Bytes proof = valuePK;
        if (!right) {
            // One flipped bit is enough: the digest of the changed proof no longer matches, and
            // the check refuses it.
            proof[0] ^= 0x01;
        }
        EXPECT_EQ(rooms.enter(room, proof).linkPK, std::optional<bool>(right));
        const auto answer = rooms.poll(room);
        EXPECT_EQ(answer.linkK, std::optional<bool>(right));
        // The room did not know valueK when it was opened. It can report it, and the successor
        // made from it, only after a candidate has passed the check; after a wrong proof both stay
        // empty.
        EXPECT_EQ(answer.valueK, right ? OptBytes(valueK) : OptBytes());
        EXPECT_EQ(answer.successor, right ? OptBytes(digestOf(valueK)) : OptBytes());
    }
}

}  // namespace
}  // namespace vorn::test
