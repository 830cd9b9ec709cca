#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "PeerMeetingRoom.h"
#include "RecordingIOEnv.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "ScriptedLocalFactors.h"
#include "core/VornCoreActionRecord.h"
#include "core/VornCoreChars.h"
#include "core/VornCoreEngine.h"
#include "core/VornCoreLocalServer.h"
#include "core/VornCoreLocalFactorPort.h"
#include "core/VornCoreMath.h"
#include "core/VornCoreRunEngine.h"
#include "core/VornCoreStoreEnv.h"
#include "env/VornCorePublic.h"
#include "foundation/Base64.h"
#include "objects/VornCoreExObjectSet.h"
#include "platform/RecordingSleeper.h"
#include "platform/SleepInterrupt.h"
#include "transport/HttpClient.h"
#include "transport/VornSenderCN1.h"
#include "vocabulary/EOPTypeName.h"
#include "vocabulary/VornObjectMethod.h"
#include "vocabulary/VornObjectParameter.h"
#include "protocol/messages/LocalParameterType.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {
namespace {

using test::LocalFactorScript;
using test::RecordingIOEnv;
using test::ScriptedLocalFactors;
using P = VornObjectParameter;
using Side = PeerMeetingRoom::Side;

// The workflow of the installation that shows the code: it keeps each code shown.
class CodeShowingIO : public RecordingIOEnv {
public:
    void startLocalCommunication(const VornCoreInput& input) override { codes.push_back(input); }
    std::vector<VornCoreInput> codes;
};

// How long the primary's pause waits for the other side before the test counts it as hung.
constexpr std::int64_t kBound = 10'000;

// The primary's pauses wait, through the room, until the other side has moved
// on (never longer than the bound, which marks the test as hung); pauses on
// other threads only are recorded.
class RoomSleeper : public RecordingSleeper {
public:
    explicit RoomSleeper(PeerMeetingRoom& room) : room_(room) {}
    void sleepMillis(std::int64_t millis) override {
        if (std::this_thread::get_id() != primary) {
            return RecordingSleeper::sleepMillis(millis);
        }
        paused();
        SleepInterrupt wake;
        if (!room_.waitForOther(Side::PRIMARY, wake, kBound)) {
            hung = true;
        }
    }
    bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) override {
        if (std::this_thread::get_id() != primary) {
            RecordingSleeper::sleepMillis(millis);
            return interrupt.isRaised();
        }
        paused();
        SleepInterrupt wake;
        interrupt.forwardTo(wake);
        if (!room_.waitForOther(Side::PRIMARY, wake, kBound) && !interrupt.isRaised()) {
            hung = true;
        }
        interrupt.stopForwarding(wake);
        return interrupt.isRaised();
    }
    // Waits until the primary has paused at least once; false when the bound passed first.
    bool awaitPrimaryPause() {
        std::unique_lock lock(mutex_);
        return pausedOnce_.wait_for(lock, std::chrono::milliseconds(kBound), [&] { return paused_; });
    }
    std::atomic<std::thread::id> primary{};
    std::atomic<bool> hung{false};

private:
    void paused() {
        std::lock_guard lock(mutex_);
        paused_ = true;
        pausedOnce_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable pausedOnce_;
    bool paused_ = false;
    PeerMeetingRoom& room_;
};

Bytes digest(const Bytes& data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha256(), nullptr);
    out.resize(length);
    return out;
}

std::string hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

PeerParameter parameter(P name, std::optional<std::string_view> value = std::nullopt) {
    PeerParameter q{std::string(*name.getValue()), std::nullopt, std::nullopt};
    if (value) {
        q.value = Bytes(value->begin(), value->end());
    }
    return q;
}

constexpr std::int32_t kPollLimit = 50;

// The primary installation's link over the loopback HTTP server: the whole
// client (entry, run driver, engine, objects) against the peer behind the
// reference server, whose round hook is the meeting room. A scripted party
// stands in for the other installation: it enters the room from the code the
// primary shows, with the proof the test gives it.
class LocalLinkOverLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        VornCoreEngine::install();
        VornCoreExObjectSet::install();
        VornCoreMath::sleeper.set(sleeper);
        side->peer().setRoundHook(room.hook());
        room.setScript([this](Side from, const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
            return from == Side::PRIMARY ? primaryAnswer(sent, r) : entrantAnswer(sent, r);
        });
        server.start();
    }
    void TearDown() override {
        server.stop();
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }

    VornCoreResult run(RefProtocolSide::Run kind, std::optional<VornPeer::Operation> operation = std::nullopt) {
        const RefServer::Launch launch = server.newLaunch(kind, false);
        if (operation) {
            side->peer().expect(*operation);
        }
        auto sender = std::make_shared<VornSenderCN1>(server.r3Url(false), std::make_shared<HttpClient>());
        VornCorePublic entry(0, VornCoreEnv(store, io));
        VornCoreInput input;
        input.setAuthId(launch.authId);
        input.setVuxUrl(server.r3Url(false));
        input.setBindingKey(launch.bindingKey);
        return entry.start(sender, input, VornInputType::VORN_INP_TYPE_QR_CODE);
    }

    // The identity at the server, then an extended use in which the server asks for the link.
    void link() {
        run(RefProtocolSide::Run::INIT);
        ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
        // Each installation's runs get its own scripted manager.
        class Factory : public VornCoreLocalFactorPort::Factory {
        public:
            explicit Factory(LocalLinkOverLoopback& test) : test_(test) {}
            std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t, std::int32_t,
                                                            const VornCoreEnv& env) const override {
                if (&env.getIO() == test_.strangerIo.get()) {
                    return std::make_unique<ScriptedLocalFactors>(core, test_.strangerFactors, test_.strangerLog);
                }
                return std::make_unique<ScriptedLocalFactors>(core, test_.factors, test_.factorLog);
            }

        private:
            LocalLinkOverLoopback& test_;
        };
        VornCoreLocalFactorPort::ref.set(std::make_shared<const Factory>(*this));
        PeerSetup& setup = side->peer().setup();
        setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_VORN_LOCAL_LINK).getValue());
        setup.xu2Parameters = {parameter(P::VO_PAR_OBJECT_OWNER_NAME, setup.spid),
                               parameter(P::VO_PAR_OBJECT_TYPE, *EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue()),
                               parameter(P::VO_PAR_WAITING_MESSAGE, "XW"),
                               parameter(P::VO_PAR_WAITING_DELAY, "1"),
                               parameter(P::VO_PROF_HASH_ALGORITHM, "SHA-256"),
                               parameter(P::VO_PROF_LOCAL_KEY_SIZE, "32"),
                               parameter(P::VO_PROF_NAME_ALGORITHM, "HmacSHA256"),
                               parameter(P::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"),
                               parameter(P::VOMP_PRIMARY_REPLICA)};
        result = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    }

    // The link secret of the code the primary showed.
    Bytes shownSecret() const {
        if (io->codes.empty()) {
            ADD_FAILURE() << "no code shown";
            return {};
        }
        const auto text = VornCoreMath::getLocalLinkSecretText(io->codes.front().getLocalParameters().get());
        return Base64::decode(text.value_or(""));
    }

    // The server of the primary's side of a link.
    PeerMeetingRoom::Message primaryAnswer(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
        PeerMeetingRoom::Message answer;
        const auto reply = [&](std::shared_ptr<VornCoreActionRecord> record) {
            answer.records.push_back(std::move(record));
            return answer;
        };
        for (const auto& record : sent.records) {
            if (record && record->isActionParameter(P::VOMP_MEETING_ROOM_ID)) {
                roomId = Base64::decode(record->getStringActionParameter(P::VOMP_MEETING_ROOM_ID).value_or(""));
                const auto carries = sent.carries;
                if (strangerScans) {
                    // The server makes an identity for an installation that has none
                    // here; that one came with no launch, so without a binding.
                    side->peer().setup().initInsteadOfNext = PeerSetup::InitInstead::AFTER_FIRST_REPLY;
                    side->peer().setup().bindingKey.reset();
                }
                return reply(PeerMeetingRoom::status(
                    r.open(roomId, [carries](const Bytes& valueK) {
                         return carries && carries(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, valueK);
                     }).status));
            }
            if (record && record->isActionParameter(P::VOMP_VSP_VALUE_PK)) {
                proofAnswer = record->getByteActionParameter(P::VOMP_VSP_VALUE_PK);
                // The other side holds no shared secret either.
                auto next = PeerMeetingRoom::status("OK");
                next->addActionParameter(P::VO_PAR_VORN_NO_SECRET);
                return reply(next);
            }
        }
        if (proofAnswer) {
            // The step after it waits for the other installation; the server ends the link here.
            afterSecret.push_back(sent.records);
            answer.endWith = "MET";
            return answer;
        }
        ++polls;
        if (polls > kPollLimit) {
            // A link that does not end on its own fails the test instead of running on.
            ADD_FAILURE() << "the primary polled on";
            answer.endWith = "MET";
            return answer;
        }
        if (strangerScans) {
            // The room waits for the entrant until the test is done with it.
            if (strangerDone) {
                answer.endWith = "MET";
                return answer;
            }
            return reply(PeerMeetingRoom::status(r.poll(roomId).status));
        }
        if (polls == 2) {
            // The other installation arrives with its proof.
            r.enter(roomId, partyProof(shownSecret()));
        }
        const auto polled = r.poll(roomId);
        auto record = PeerMeetingRoom::status(polled.status);
        if (polled.successor) {
            record->addActionParameter(P::VOMP_VSP_SUCCESSOR_K, polled.successor);
        }
        if (polled.linkK) {
            answer.verdicts["VPO/LocalLinkK"] = *polled.linkK;
            answer.verdictValues["VPO/LocalLinkK"] = polled.valueK.value_or(Bytes());
        }
        return reply(record);
    }

    // The server of the entering side: the link's profile for its opening, the room for its proof.
    PeerMeetingRoom::Message entrantAnswer(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
        PeerMeetingRoom::Message answer;
        for (const auto& record : sent.records) {
            if (record && record->isActionParameter(P::VOMP_MEETING_ROOM_ID)) {
                const Bytes id = Base64::decode(record->getStringActionParameter(P::VOMP_MEETING_ROOM_ID).value_or(""));
                entrantRooms.push_back(id);
                answer.records.push_back(PeerMeetingRoom::status(r.isOpen(id) ? "OK" : "UMR"));
                return answer;
            }
        }
        auto profile = std::make_shared<VornCoreActionRecord>();
        profile->setObjectType(EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT));
        profile->setAction(VornObjectMethod::VOM_VORN_LOCAL_LINK);
        profile->addActionParameter(P::VO_PROF_HASH_ALGORITHM, std::string("SHA-256"));
        profile->addActionParameter(P::VO_PAR_WAITING_DELAY, std::string("1"));
        profile->addActionParameter(P::VO_PROF_NAME_ALGORITHM, std::string("HmacSHA256"));
        profile->addActionParameter(P::VO_PROF_SIGNATURE_CODING_NAME, std::string("UTF-8"));
        answer.records.push_back(profile);
        return answer;
    }

    PeerMeetingRoom room;
    std::shared_ptr<RoomSleeper> sleeper = std::make_shared<RoomSleeper>(room);
    std::shared_ptr<RefPeerProtocolSide> side = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, side};
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<CodeShowingIO> io = std::make_shared<CodeShowingIO>();
    LocalFactorScript factors;
    std::vector<std::string> factorLog;
    VornCoreResult result;

    // The proof the party gives for the link secret it read.
    std::function<Bytes(const Bytes&)> partyProof = [](const Bytes& secret) { return digest(secret); };
    Bytes roomId;
    std::int32_t polls = 0;
    OptBytes proofAnswer;
    std::vector<PeerMeetingRoom::Records> afterSecret;
    // A third installation that scans the code.
    std::shared_ptr<VornCoreInMemoryStore> strangerStore = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> strangerIo = std::make_shared<RecordingIOEnv>();
    LocalFactorScript strangerFactors;
    std::vector<std::string> strangerLog;
    bool strangerScans = false;
    std::atomic<bool> strangerDone{false};
    std::vector<Bytes> entrantRooms;
};

TEST_F(LocalLinkOverLoopback, APrimaryLinkReachesTheSharedSecretStep) {
    link();
    const Bytes secret = shownSecret();
    ASSERT_EQ(secret.size(), 32U);
    EXPECT_EQ(roomId, PeerMeetingRoom::roomIdOf(secret));
    EXPECT_TRUE(room.isOpen(roomId));
    // It waited for the other side, then answered the proof with its own.
    EXPECT_EQ(polls, 2);
    ASSERT_TRUE(proofAnswer);
    EXPECT_EQ(hex(*proofAnswer), hex(digest(secret)));
    // The shared-secret step took the server's answer: a new secret, as neither side held one.
    EXPECT_NE(std::find(factorLog.begin(), factorLog.end(), "initVornEncryption"), factorLog.end())
        << ::testing::PrintToString(factorLog);
    EXPECT_TRUE(factors.replicaSharedSecretSync);
    // The next wait message came from the step after it, and the server's "MET" ended the link.
    ASSERT_EQ(afterSecret.size(), 1U);
    EXPECT_TRUE(side->peer().lastFailure().empty()) << side->peer().lastFailure();
}

TEST_F(LocalLinkOverLoopback, APartyThatNamesTheRoomButProvesAWrongValueEndsTheLinkWithMad) {
    partyProof = [](const Bytes& secret) {
        Bytes wrong = digest(secret);
        wrong[0] ^= 0x01;
        return wrong;
    };
    link();
    const Bytes secret = shownSecret();
    ASSERT_FALSE(secret.empty());
    EXPECT_TRUE(room.isOpen(roomId));
    // No proof answer, no shared secret; the primary told the server why it ended.
    EXPECT_FALSE(proofAnswer);
    EXPECT_EQ(std::find(factorLog.begin(), factorLog.end(), "initVornEncryption"), factorLog.end());
    bool toldMad = false;
    for (const auto& entry : room.log()) {
        if (entry.side == Side::PRIMARY && entry.toRoom) {
            for (const auto& record : entry.records) {
                toldMad = toldMad || std::find(record.begin(), record.end(), "Return_Status=MAD") != record.end();
                EXPECT_EQ(std::find_if(record.begin(), record.end(),
                                       [](const std::string& line) { return line.rfind("VSP##ValuePK", 0) == 0; }),
                          record.end());
            }
        }
    }
    EXPECT_TRUE(toldMad) << "the primary's messages did not carry MAD";
}

// Ends the primary's link and joins its thread on every path.
class PrimaryThread {
public:
    PrimaryThread(std::atomic<bool>& done, PeerMeetingRoom& room) : done_(done), room_(room) {}
    ~PrimaryThread() {
        done_ = true;
        room_.leave(Side::SECONDARY);
        if (thread.joinable()) {
            thread.join();
        }
    }
    std::thread thread;

private:
    std::atomic<bool>& done_;
    PeerMeetingRoom& room_;
};

TEST_F(LocalLinkOverLoopback, AStrangerScanningTheCodeWithOneFlippedByteFindsNoRoomAndKeepsNothing) {
    strangerScans = true;
    PrimaryThread primary(strangerDone, room);
    primary.thread = std::thread([this] {
        sleeper->primary = std::this_thread::get_id();
        link();
    });
    // The code is shown before the primary first pauses for the other side.
    ASSERT_TRUE(sleeper->awaitPrimaryPause());
    const Bytes secret = shownSecret();
    ASSERT_EQ(secret.size(), 32U);
    VornCoreInput flipped;
    const VornCoreInput& code = io->codes.front();
    flipped.setVuxUrl(code.getVuxUrl());
    flipped.setLocalIndex(code.getLocalIndex());
    flipped.setVersion(code.getVersion());
    for (LocalParameterType p : *code.getLocalParameters()) {
        Bytes value = Base64::decode(p.getParameterValue().value_or(""));
        value[0] ^= 0x01;
        p.setParameterValue(Base64::encode(value));
        flipped.addLocalParameters(p);
    }

    VornCoreLocalServer scanner(0, {}, VornInputType::VORN_INP_TYPE_QR_CODE);
    auto sender = std::make_shared<VornSenderCN1>(server.r3Url(false), std::make_shared<HttpClient>());
    const VornCoreResult scanned = scanner.procesLocalRequest(flipped, VornCoreEnv(strangerStore, strangerIo), sender);
    strangerDone = true;
    room.leave(Side::SECONDARY);
    primary.thread.join();

    EXPECT_FALSE(sleeper->hung);
    EXPECT_EQ(scanned.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_READER));
    // Its proof named a room nobody opened, the server answered "UMR".
    Bytes flippedSecret = secret;
    flippedSecret[0] ^= 0x01;
    ASSERT_EQ(entrantRooms.size(), 1U);
    EXPECT_EQ(entrantRooms[0], PeerMeetingRoom::roomIdOf(flippedSecret));
    EXPECT_NE(entrantRooms[0], roomId);
    EXPECT_FALSE(room.isOpen(entrantRooms[0]));
    bool answeredUmr = false;
    for (const auto& entry : room.log()) {
        if (entry.side == Side::SECONDARY && !entry.toRoom) {
            for (const auto& record : entry.records) {
                answeredUmr = answeredUmr || std::find(record.begin(), record.end(), "Return_Status=UMR") != record.end();
            }
        }
    }
    EXPECT_TRUE(answeredUmr);
    // The identity the server made for it was withdrawn, and it holds no shared secret.
    for (const std::shared_ptr<VornCoreIdRecord>& record : strangerStore->getMemory()) {
        EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED);
    }
    EXPECT_FALSE(strangerFactors.secret);
    // The primary's room stays open for the real pair.
    EXPECT_TRUE(room.isOpen(roomId));
}

}  // namespace
}  // namespace vorn
