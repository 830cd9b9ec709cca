#pragma once

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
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
#include "SavedIdentityFile.h"
#include "ScriptedLocalFactors.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/VornCoreChars.h"
#include "core/run/VornCoreEngine.h"
#include "core/run/VornCoreLocalServer.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "env/VornCorePublic.h"
#include "foundation/text/Base64.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/run/RecordingSleeper.h"
#include "platform/run/SleepInterrupt.h"
#include "transport/HttpClient.h"
#include "transport/VornSenderHttp.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "protocol/messages/parts/LocalParameterType.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn::test {

using ObjParam = VornObjectParameter;
using Side = PeerMeetingRoom::Side;

// The workflow of the installation that shows the code: it keeps each code shown.
class CodeShowingIO : public RecordingIOEnv {
public:
    void startLocalCommunication(const VornCoreInput& input) override { codes.push_back(input); }
    // The user confirms the replica when asked, and recalls the link once `recallNow` was called.
    bool confirmReplica(VornCoreMessageCode code, const OptBytes&, std::int32_t, const OptBytes&) override {
        if (code == VornCoreMessageCode::RECALL_LOCAL_LINK) {
            return recalled;
        }
        return confirms && code == VornCoreMessageCode::CONFIRM_REPLICA;
    }
    // The recall from another thread (the cancel button): it also wakes the link's pauses when `recallWakes` is set.
    SleepInterrupt* getRecallInterrupt() override { return recallWakes ? &recallWake : nullptr; }
    void recallNow() {
        recalled = true;
        recallWake.raise();
    }
    std::vector<VornCoreInput> codes;
    bool confirms = false;
    bool recallWakes = false;
    std::atomic<bool> recalled{false};
    SleepInterrupt recallWake;
};

// How long the primary's pause waits for the other side before the test counts it as hung.
inline constexpr std::int64_t kBound = 10'000;

// A side's pauses wait, through the room, until the other side has moved on
// (never longer than the bound, which marks the test as hung).
class RoomSleeper : public RecordingSleeper {
public:
    explicit RoomSleeper(PeerMeetingRoom& room) : room_(room) {}
    void sleepMillis(std::int64_t millis) override {
        SleepInterrupt none;
        sleepInterruptibly(millis, none);
    }
    bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) override {
        const auto id = std::this_thread::get_id();
        if (id != primary && id != secondary) {
            RecordingSleeper::sleepMillis(millis);
            return interrupt.isRaised();
        }
        if (id == primary) {
            paused();
        }
        SleepInterrupt wake;
        interrupt.forwardTo(wake);
        if (id == secondary && secondaryParks) {
            // Only the pause's own wake-up ends this one: the other side's moves do not.
            parked();
            secondaryParks = false;
            if (wake.waitFor(kBound)) {
                ++secondaryWoken;
            } else {
                hung = true;
            }
        } else if (!room_.waitForOther(id == primary ? Side::PRIMARY : Side::SECONDARY, wake, kBound) &&
                   !interrupt.isRaised()) {
            hung = true;
        }
        interrupt.stopForwarding(wake);
        return interrupt.isRaised();
    }
    // Waits until the second side is in a parked pause; false when the bound passed first.
    bool awaitSecondaryParked() {
        std::unique_lock lock(mutex_);
        return parkedOnce_.wait_for(lock, std::chrono::milliseconds(kBound), [&] { return parked_; });
    }
    // Waits until the primary has paused at least once; false when the bound passed first.
    bool awaitPrimaryPause() {
        std::unique_lock lock(mutex_);
        return pausedOnce_.wait_for(lock, std::chrono::milliseconds(kBound), [&] { return paused_; });
    }
    // The threads of the two sides; pauses of others are only recorded.
    std::atomic<std::thread::id> primary{};
    std::atomic<std::thread::id> secondary{};
    std::atomic<bool> hung{false};
    // When set, the second side's next pause is parked: it ends only by its own wake-up.
    std::atomic<bool> secondaryParks{false};
    // Parked pauses of the second side that their wake-up ended.
    std::atomic<std::int32_t> secondaryWoken{0};

private:
    void paused() {
        std::lock_guard lock(mutex_);
        paused_ = true;
        pausedOnce_.notify_all();
    }
    void parked() {
        std::lock_guard lock(mutex_);
        parked_ = true;
        parkedOnce_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable pausedOnce_;
    bool paused_ = false;
    std::condition_variable parkedOnce_;
    bool parked_ = false;
    PeerMeetingRoom& room_;
};

inline Bytes digest(const Bytes& data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha256(), nullptr);
    out.resize(length);
    return out;
}

inline std::string hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

inline PeerParameter parameter(ObjParam name, std::optional<std::string_view> value = std::nullopt) {
    PeerParameter q{std::string(*name.getValue()), std::nullopt, std::nullopt};
    if (value) {
        q.value = Bytes(value->begin(), value->end());
    }
    return q;
}

inline constexpr std::int32_t kPollLimit = 50;

// The primary installation's link over the loopback HTTP server: the whole
// client (entry, run driver, engine, objects) against the peer behind the
// reference server, whose round hook is the meeting room. A scripted party
// stands in for the other installation: it enters the room from the code the
// primary shows, with the proof the test gives it.
class LocalLinkOverLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        VornCoreEngine::install();
        VornCoreExtObjectSet::install();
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
        VornCoreExtObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }

    VornCoreResult run(RefProtocolSide::Run kind, std::optional<VornPeer::Operation> operation = std::nullopt) {
        return runAt(server, *side, store, io, kind, operation);
    }
    // A run of the installation with this store and workflow.
    VornCoreResult runAt(const std::shared_ptr<VornCoreInMemoryStore>& storeAt, const std::shared_ptr<CodeShowingIO>& ioAt,
                         RefProtocolSide::Run kind, std::optional<VornPeer::Operation> operation = std::nullopt) {
        return runAt(server, *side, storeAt, ioAt, kind, operation);
    }
    // A run of the primary installation launched by `at`, whose peer is behind `with`.
    VornCoreResult runAt(RefServer& at, RefPeerProtocolSide& with, RefProtocolSide::Run kind,
                         std::optional<VornPeer::Operation> operation = std::nullopt) {
        return runAt(at, with, store, io, kind, operation);
    }
    VornCoreResult runAt(RefServer& at, RefPeerProtocolSide& with, const std::shared_ptr<VornCoreInMemoryStore>& storeAt,
                         const std::shared_ptr<CodeShowingIO>& ioAt, RefProtocolSide::Run kind,
                         std::optional<VornPeer::Operation> operation = std::nullopt) {
        const RefServer::Launch launch = at.newLaunch(kind, false);
        if (operation) {
            with.peer().expect(*operation);
        }
        auto sender = std::make_shared<VornSenderHttp>(at.r3Url(false), std::make_shared<HttpClient>());
        VornCorePublic entry(0, VornCoreEnv(storeAt, ioAt));
        VornCoreInput input;
        input.setAuthId(launch.authId);
        input.setVuxUrl(at.r3Url(false));
        input.setBindingKey(launch.bindingKey);
        return entry.start(sender, input, VornInputType::VORN_INP_TYPE_QR_CODE);
    }

    // The identity at the server, then an extended use in which the server asks for the link.
    void link() {
        run(RefProtocolSide::Run::INIT);
        ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
        installFactors();
        PeerSetup& setup = side->peer().setup();
        setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_VORN_LOCAL_LINK).getValue());
        setup.xu2Parameters = {parameter(ObjParam::VO_PAR_OBJECT_OWNER_NAME, setup.spid),
                               parameter(ObjParam::VO_PAR_OBJECT_TYPE, *EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue()),
                               parameter(ObjParam::VO_PAR_WAITING_MESSAGE, "XW"),
                               parameter(ObjParam::VO_PAR_WAITING_DELAY, "1"),
                               parameter(ObjParam::VO_PROF_HASH_ALGORITHM, "SHA-256"),
                               parameter(ObjParam::VO_PROF_LOCAL_KEY_SIZE, "32"),
                               parameter(ObjParam::VO_PROF_NAME_ALGORITHM, "HmacSHA256"),
                               parameter(ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"),
                               parameter(direction)};
        result = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    }

    // Each installation's runs get its own scripted manager.
    void installFactors() {
        class Factory : public VornCoreLocalFactorPort::Factory {
        public:
            explicit Factory(LocalLinkOverLoopback& test) : test_(test) {}
            std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t, std::int32_t,
                                                            const VornCoreEnv& env) const override {
                if (&env.getIO() == test_.scannerIo.get()) {
                    return std::make_unique<ScriptedLocalFactors>(core, test_.scannerFactors, test_.scannerLog);
                }
                if (&env.getIO() == test_.strangerIo.get()) {
                    return std::make_unique<ScriptedLocalFactors>(core, test_.strangerFactors, test_.strangerLog);
                }
                return std::make_unique<ScriptedLocalFactors>(core, test_.factors, test_.factorLog);
            }

        private:
            LocalLinkOverLoopback& test_;
        };
        VornCoreLocalFactorPort::ref.set(std::make_shared<const Factory>(*this));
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
            if (record && record->isActionParameter(ObjParam::VOMP_MEETING_ROOM_ID)) {
                roomId = Base64::decode(record->getStringActionParameter(ObjParam::VOMP_MEETING_ROOM_ID).value_or(""));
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
            if (record && record->isActionParameter(ObjParam::VOMP_VSP_VALUE_PK)) {
                proofAnswer = record->getByteActionParameter(ObjParam::VOMP_VSP_VALUE_PK);
                // The other side holds no shared secret either.
                auto next = PeerMeetingRoom::status("OK");
                next->addActionParameter(ObjParam::VO_PAR_VORN_NO_SECRET);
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
            record->addActionParameter(ObjParam::VOMP_VSP_SUCCESSOR_K, polled.successor);
        }
        if (polled.linkK) {
            answer.verdicts["VPO/LocalLinkK"] = *polled.linkK;
            answer.verdictValues["VPO/LocalLinkK"] = polled.valueK.value_or(Bytes());
        }
        return reply(record);
    }

    // The server of the entering side: the link's profile for its opening, the room for its proof.
    static std::shared_ptr<VornCoreActionRecord> linkProfile() {
        auto profile = std::make_shared<VornCoreActionRecord>();
        profile->setObjectType(EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT));
        profile->setAction(VornObjectMethod::VOM_VORN_LOCAL_LINK);
        profile->addActionParameter(ObjParam::VO_PROF_HASH_ALGORITHM, std::string("SHA-256"));
        profile->addActionParameter(ObjParam::VO_PAR_WAITING_DELAY, std::string("1"));
        profile->addActionParameter(ObjParam::VO_PROF_NAME_ALGORITHM, std::string("HmacSHA256"));
        profile->addActionParameter(ObjParam::VO_PROF_SIGNATURE_CODING_NAME, std::string("UTF-8"));
        return profile;
    }
    PeerMeetingRoom::Message entrantAnswer(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
        PeerMeetingRoom::Message answer;
        for (const auto& record : sent.records) {
            if (record && record->isActionParameter(ObjParam::VOMP_MEETING_ROOM_ID)) {
                const Bytes id = Base64::decode(record->getStringActionParameter(ObjParam::VOMP_MEETING_ROOM_ID).value_or(""));
                entrantRooms.push_back(id);
                answer.records.push_back(PeerMeetingRoom::status(r.isOpen(id) ? "OK" : "UMR"));
                return answer;
            }
        }
        answer.records.push_back(linkProfile());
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
    // The direction the server names in the link request.
    ObjParam direction = ObjParam::VOMP_PRIMARY_REPLICA;
    // Another installation of the user, which scans the code.
    std::shared_ptr<VornCoreInMemoryStore> scannerStore = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<CodeShowingIO> scannerIo = std::make_shared<CodeShowingIO>();
    LocalFactorScript scannerFactors;
    std::vector<std::string> scannerLog;
    bool strangerScans = false;
    std::atomic<bool> strangerDone{false};
    std::vector<Bytes> entrantRooms;
    // A third installation, not the user's, with a manager of its own.
    std::shared_ptr<VornCoreInMemoryStore> strangerStore = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<CodeShowingIO> strangerIo = std::make_shared<CodeShowingIO>();
    LocalFactorScript strangerFactors;
    std::vector<std::string> strangerLog;
};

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

inline bool hasParameter(const PeerMeetingRoom::Records& records, ObjParam name) {
    return std::any_of(records.begin(), records.end(),
                       [&](const auto& record) { return record && record->isActionParameter(name); });
}

inline std::optional<std::string> statusIn(const PeerMeetingRoom::Records& records) {
    for (const auto& record : records) {
        if (record && record->isActionParameter(ObjParam::VOMP_R_STATUS)) {
            return std::string(record->getExtObjectStatus(ObjParam::VOMP_R_STATUS).getValue());
        }
    }
    return std::nullopt;
}

// Two installations of the user over the loopback server, each run on a
// thread of its own: the first holds the identity and shows the code, the
// second scans it. What every script of such a pair does the same way: the
// first opens the room and proves itself once the second has proved the
// secret; the second enters with its proof, and the server's answer to that
// proof, whose verdict needs the value the first sends only afterwards, is
// held (a long poll) until the first one's proof value came.
class LocalLinkPairOverLoopback : public LocalLinkOverLoopback {
protected:
    // The first installation's run on a thread of its own, until its link ends.
    void startFirst(PrimaryThread& first) {
        first.thread = std::thread([this] {
            sleeper->primary = std::this_thread::get_id();
            link();
            room.leave(Side::PRIMARY);
        });
    }

    // Both installations link: the first on a thread of its own, the second
    // scans the code it shows; both runs are over on return. None when the
    // first showed no code before its first pause.
    std::optional<VornCoreResult> linkPair() {
        PrimaryThread first(strangerDone, room);
        startFirst(first);
        if (!sleeper->awaitPrimaryPause() || io->codes.empty()) {
            return std::nullopt;
        }
        const VornCoreInput code = io->codes.front();
        VornCoreResult scanned;
        std::thread second([&] { scanned = scan(code); });
        second.join();
        first.thread.join();
        return scanned;
    }

    // The second installation's run from the scanned code, on the calling thread.
    VornCoreResult scan(const VornCoreInput& code) {
        sleeper->secondary = std::this_thread::get_id();
        VornCoreLocalServer scanner(0, {}, VornInputType::VORN_INP_TYPE_QR_CODE);
        auto sender = std::make_shared<VornSenderHttp>(server.r3Url(false), std::make_shared<HttpClient>());
        VornCoreResult scanned = scanner.procesLocalRequest(code, VornCoreEnv(scannerStore, scannerIo), sender);
        room.leave(Side::SECONDARY);
        return scanned;
    }

    // A side that does not end on its own fails the test instead of running on.
    static std::optional<PeerMeetingRoom::Message> ranOn(std::int32_t& rounds, const char* who) {
        if (++rounds <= kRoundLimit) {
            return std::nullopt;
        }
        ADD_FAILURE() << who << " ran on";
        PeerMeetingRoom::Message answer;
        answer.endWith = "MET";
        return answer;
    }
    // An answer of one record.
    static PeerMeetingRoom::Message one(std::shared_ptr<VornCoreActionRecord> record) {
        PeerMeetingRoom::Message answer;
        answer.records.push_back(std::move(record));
        return answer;
    }

    // The first installation's proof value is kept; its room id opens the room.
    std::optional<PeerMeetingRoom::Message> firstOpens(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
        for (const auto& record : sent.records) {
            if (record && record->isActionParameter(ObjParam::VOMP_VSP_VALUE_PK)) {
                firstProof = record->getByteActionParameter(ObjParam::VOMP_VSP_VALUE_PK);
            }
        }
        for (const auto& record : sent.records) {
            if (record && record->isActionParameter(ObjParam::VOMP_MEETING_ROOM_ID)) {
                roomId = Base64::decode(record->getStringActionParameter(ObjParam::VOMP_MEETING_ROOM_ID).value_or(""));
                const auto carries = sent.carries;
                PeerMeetingRoom::Message answer;
                answer.records.push_back(PeerMeetingRoom::status(r.open(roomId, [carries](const Bytes& valueK) {
                                                                     return carries && carries(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, valueK);
                                                                 }).status));
                return answer;
            }
        }
        return std::nullopt;
    }

    // The first installation's wait for the second; `phase` moves on to 1 once the second proved the secret.
    PeerMeetingRoom::Message pollsRoom(PeerMeetingRoom& r, std::int32_t& phase) const {
        PeerMeetingRoom::Message answer;
        const auto polled = r.poll(roomId);
        auto record = PeerMeetingRoom::status(polled.status);
        if (polled.successor) {
            record->addActionParameter(ObjParam::VOMP_VSP_SUCCESSOR_K, polled.successor);
            answer.verdicts["VPO/LocalLinkK"] = polled.linkK.value_or(false);
            answer.verdictValues["VPO/LocalLinkK"] = polled.valueK.value_or(Bytes());
            phase = 1;
        }
        answer.records.push_back(record);
        return answer;
    }

    // The second installation's end of the link, and its proof: the held
    // answer carries the verdict and the record `role` makes (status and role).
    std::optional<PeerMeetingRoom::Message> secondEnters(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r,
                                                         std::function<std::shared_ptr<VornCoreActionRecord>()> role) {
        PeerMeetingRoom::Message answer;
        for (const auto& record : sent.records) {
            if (record && record->getAction() == VornObjectMethod::VOM_VORN_LOCAL_LINK_END) {
                secondGone = statusIn(sent.records).value_or("ERR");
                answer.records.push_back(std::make_shared<VornCoreActionRecord>());
                return answer;
            }
        }
        for (const auto& record : sent.records) {
            if (record && record->isActionParameter(ObjParam::VOMP_MEETING_ROOM_ID)) {
                const Bytes id = Base64::decode(record->getStringActionParameter(ObjParam::VOMP_MEETING_ROOM_ID).value_or(""));
                const auto entered = r.enterClaiming(id, record->getByteActionParameter(ObjParam::VOMP_VSP_VALUE_K).value_or(Bytes()));
                if (entered.status != "OK") {
                    answer.records.push_back(PeerMeetingRoom::status(entered.status));
                    return answer;
                }
                // The verdict is whether the first one's proof value digests to the value the entrant proved.
                answer.later = [this, id, &r, role]() -> std::optional<PeerMeetingRoom::Message> {
                    if (!firstProof) {
                        return std::nullopt;
                    }
                    ++heldAnswers;
                    PeerMeetingRoom::Message later;
                    const auto polled = r.poll(id);
                    later.verdicts["VPO/LocalLinkPK"] = polled.valueK && digest(*firstProof) == *polled.valueK;
                    later.verdictValues["VPO/LocalLinkPK"] = *firstProof;
                    later.records.push_back(role());
                    return later;
                };
                return answer;
            }
        }
        return std::nullopt;
    }
    // The second installation's poll for the room's confirmation: "MRR" with
    // the room's picture once the first confirmed, else a wait, counted.
    std::shared_ptr<VornCoreActionRecord> roomConfirmation(bool confirmed) {
        if (!confirmed) {
            ++secondWaits;
            return std::make_shared<VornCoreActionRecord>();
        }
        auto record = PeerMeetingRoom::status("MRR");
        record->addActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON, OptBytes(icon()));
        return record;
    }
    static Bytes icon() { return Bytes{7, 7, 7, 7, 7, 7}; }

    static constexpr std::int32_t kRoundLimit = 300;
    std::int32_t firstRounds = 0;
    std::int32_t secondRounds = 0;
    OptBytes firstProof;
    std::int32_t heldAnswers = 0;
    // How the second installation ended the link, when it did ("End##LL").
    std::optional<std::string> secondGone;
    std::atomic<std::int32_t> secondWaits{0};
};

// The pair linking as replicas: the second gets its identity at the server in
// place and becomes the replica. The room's script is the server of a replica
// link; it relays the first installation's shared secret and each side's progress.
class LocalLinkTwoInstallations : public LocalLinkPairOverLoopback {
protected:
    void SetUp() override {
        LocalLinkOverLoopback::SetUp();
        direction = ObjParam::VOMP_SECONDARY_REPLICA;
        io->confirms = true;
        scannerIo->confirms = true;
        factors.secret = Bytes(32, 0x3C);
        factors.secretId = 9;
        factors.rfAck = true;
        factors.rfSync = true;
        scannerFactors.rfAck = true;
        // Both managers keep what the link gives them in their stores, for the identity files.
        factors.keptInStore = true;
        scannerFactors.keptInStore = true;
        // The server is the user's home server, where the second installation keeps the identity it gets in place.
        scannerFactors.homeSpid = OptChars(VornCoreChars::fromUtf8(std::string_view(side->peer().setup().spid)));
        room.setScript([this](Side from, const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
            return from == Side::PRIMARY ? firstAnswer(sent, r) : secondAnswer(sent, r);
        });
    }

    PeerMeetingRoom::Message firstAnswer(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
        if (auto ended = ranOn(firstRounds, "the first installation")) {
            return *ended;
        }
        if (auto opened = firstOpens(sent, r)) {
            firstSecret = sent.records;
            // The second installation has no identity here: the server makes one
            // in place (it came with no launch, so without a binding).
            side->peer().setup().initInsteadOfNext = PeerSetup::InitInstead::AFTER_FIRST_REPLY;
            side->peer().setup().bindingKey.reset();
            return *opened;
        }
        if (statusIn(sent.records) == std::optional<std::string>("COR")) {
            firstConfirmed = true;
        }
        if (secondGone) {
            auto record = PeerMeetingRoom::status(*secondGone);
            record->addStatusParameter(ObjParam::VOMP_R_SECONDARY_STATUS,
                                       VornReturnCode::create(std::optional<std::string_view>(*secondGone)));
            return one(record);
        }
        const auto secondaryStatus = [&](const char* code) {
            auto record = std::make_shared<VornCoreActionRecord>();
            record->addStatusParameter(ObjParam::VOMP_R_SECONDARY_STATUS, VornReturnCode::create(std::optional<std::string_view>(code)));
            return one(record);
        };
        switch (firstPhase) {
            case 0:
                return pollsRoom(r, firstPhase);
            case 1: {
                if (holdFirst) {
                    return one(std::make_shared<VornCoreActionRecord>());
                }
                auto record = PeerMeetingRoom::status("OK");
                record->addActionParameter(ObjParam::VOMP_SECONDARY_REPLICA);
                record->addActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON, OptBytes(icon()));
                firstPhase = 2;
                firstConfirming = true;
                return one(record);
            }
            case 2:
                if (!secondConfirmed) {
                    return one(std::make_shared<VornCoreActionRecord>());
                }
                firstPhase = 3;
                return secondaryStatus("COR");
            default:
                return secondaryStatus("WFC");
        }
    }

    PeerMeetingRoom::Message secondAnswer(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
        if (auto ended = ranOn(secondRounds, "the second installation")) {
            return *ended;
        }
        const auto entered = secondEnters(sent, r, [this] {
            auto next = PeerMeetingRoom::status("OK");
            next->addActionParameter(ObjParam::VOMP_SECONDARY_REPLICA);
            // The first installation's shared secret, as it sent it to the room.
            PeerMeetingRoom::relay(*next, firstSecret,
                                   {std::string(*ObjParam(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY).getValue()),
                                    std::string(*ObjParam(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID).getValue())});
            return next;
        });
        if (entered) {
            return *entered;
        }
        if (!hasParameter(sent.records, ObjParam::VOMP_R_STATUS)) {
            return one(linkProfile());
        }
        const std::string status = statusIn(sent.records).value_or("");
        if (status == "MRC") {
            return one(roomConfirmation(firstConfirming));
        }
        if (status == "COR") {
            secondConfirmed = true;
            return one(PeerMeetingRoom::status(firstConfirmed ? "COR" : "OK"));
        }
        if (status == "WFC") {
            return one(firstConfirmed ? PeerMeetingRoom::status("COR") : std::make_shared<VornCoreActionRecord>());
        }
        return one(PeerMeetingRoom::status("OK"));
    }

    std::int32_t firstPhase = 0;
    PeerMeetingRoom::Records firstSecret;
    bool firstConfirming = false;
    bool firstConfirmed = false;
    bool secondConfirmed = false;
    // The first installation is not asked to confirm while this is set.
    std::atomic<bool> holdFirst{false};
};

// Whether the store holds an identity in use at the server.
inline bool holdsIdentity(VornCoreStoreEnv& at, const std::string& spid) {
    for (const std::shared_ptr<VornCoreIdRecord>& record : at.getMemory()) {
        if (record && VornCoreChars::toUtf8(record->getSpid()) == std::optional<std::string>(spid) &&
            record->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_ON) {
            return true;
        }
    }
    return false;
}

inline bool logged(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}


// Joins a thread on every path.
class Joined {
public:
    explicit Joined(std::function<void()> body) : thread_(std::move(body)) {}
    ~Joined() { join(); }
    void join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    Joined(const Joined&) = delete;
    Joined& operator=(const Joined&) = delete;

private:
    std::thread thread_;
};

}  // namespace vorn::test
