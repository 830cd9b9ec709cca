/*
 * Runs the linking of two installations inside one process: the test drives the first step by
 * step, and another installation scans the shown code on a thread of its own. Both send their
 * messages through one PeerMeetingRoom, whose script in primaryAnswer and secondaryAnswer plays
 * the server and keeps the link's progress in the fixture's fields. Pauses go through RoomSleeper,
 * which waits for the other side to move instead of for time to pass, so the order of messages
 * drives the tests. primaryStart has to run first, because it opens the room and yields the code;
 * primaryRounds and the scan then run together. The tests cover a completed link, a changed
 * secret, a launch URL, a recall and a redirection.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LocalLinkFixture.h"
#include "PeerMeetingRoom.h"
#include "SavedIdentityFile.h"
#include "core/run/VornCoreLocalServer.h"
#include "core/VornCoreMath.h"
#include "objects/VornCoreExtObjectSet.h"
#include "objects/link/VornCoreLocalLinkRules.h"
#include "platform/run/SleepInterrupt.h"

namespace vorn::test {
namespace {

using namespace shorthand;
using Side = PeerMeetingRoom::Side;
using Rules = VornCoreLocalLinkRules;

// How long a side waits for the other before the test counts it as hung.
constexpr std::int64_t kBound = 10'000;

// Dereferences the parameter's value unchecked, so `p` must be a parameter that has one.
std::string name(ObjParam p) { return std::string(*p.getValue()); }

// Reads two digits per byte, so "3c07" gives 0x3C and 0x07. An odd last digit is dropped by the
// loop's bound, an empty text gives no bytes, and std::stoi throws when a pair does not start with
// a hex digit.
Bytes fromHex(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// The link value an engine's outgoing anti-attack item of `item` carries, taken off the list.
OptBytes takeItem(ScriptedEngine& engine, const std::string& item) {
    // A list line reads "out <item> <hex>", perhaps followed by a space and more text; the hex
    // ends at that space or at the end of the line. When several lines match, the last one wins;
    // when none does, the result stays empty.
    OptBytes value;
    const std::string prefix = "out " + item + " ";
    for (const auto& line : engine.antiAttack) {
        if (line.rfind(prefix, 0) == 0) {
            const std::string rest = line.substr(prefix.size());
            value = fromHex(rest.substr(0, rest.find(' ')));
        }
    }
    // The whole list goes, not just the matching lines, so the next exchange cannot send this
    // round's value again. Any other item still needed must be read before this call.
    engine.antiAttack.clear();
    return value;
}

bool has(const PeerMeetingRoom::Records& records, ObjParam p) {
    for (const auto& record : records) {
        if (record && record->isActionParameter(p)) {
            return true;
        }
    }
    return false;
}

// The first record that carries a status decides, and later ones are not looked at. An empty
// result means that no record had a status, which the server script treats differently from a
// status with some value.
std::optional<std::string> statusIn(const PeerMeetingRoom::Records& records) {
    for (const auto& record : records) {
        if (record && record->isActionParameter(ObjParam::VOMP_R_STATUS)) {
            return std::string(record->getExtObjectStatus(ObjParam::VOMP_R_STATUS).getValue());
        }
    }
    return std::nullopt;
}

// The sleeper of both installations: a pause waits, through the room, until
// the other side has moved on (or the pause's own wake-up is raised); a pause
// that waits past the bound marks the test as hung instead of blocking it.
class RoomSleeper : public Sleeper {
public:
    explicit RoomSleeper(PeerMeetingRoom& room) : room_(room) {}
    // Thread-local, because both installations share one sleeper and the sleeper has to know which
    // side is pausing. Each thread that plays a side sets it before its first pause.
    static thread_local std::optional<Side> side;

    void sleepMillis(std::int64_t millis) override {
        SleepInterrupt none;
        sleepInterruptibly(millis, none);
    }
    bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) override {
        {
            // The lock covers just the list. Holding it through the wait below would block the
            // other side's pause, and with it the progress this side is waiting for.
            std::lock_guard lock(mutex_);
            pauses.push_back(millis);
        }
        // A thread that plays no side does not wait at all: its pause is recorded and ends at
        // once. The redirection test uses this to count long pauses without spending their time.
        if (!side) {
            return interrupt.isRaised();
        }
        // The wait needs one object that both the room and the caller's interrupt can wake, so the
        // caller's interrupt is forwarded to a local one. It lives on this stack frame, hence the
        // forwarding is stopped before returning.
        SleepInterrupt wake;
        interrupt.forwardTo(wake);
        // A held side's pause ends only by its own wake-up: however slow the
        // thread that raises it, the other side cannot run out its rounds first.
        const bool held = holdsUntilWoken && holdsUntilWoken(*side);
        const bool moved = held ? wake.waitFor(kBound) : room_.waitForOther(*side, wake, kBound);
        interrupt.stopForwarding(wake);
        // A wait that ended without progress counts as hung only if the caller's interrupt was not
        // raised; a recalled pause is a normal end.
        if (!moved && !interrupt.isRaised()) {
            hung = true;
        }
        return interrupt.isRaised();
    }

    // Atomic because either side's thread may set it while the recall thread of a test reads it in
    // its loop.
    std::atomic<bool> hung{false};
    // Set before the sides start.
    std::function<bool(Side)> holdsUntilWoken;
    // Written under the mutex by the sides but read by the tests without it, so read it only after
    // the threads are joined.
    std::vector<std::int64_t> pauses;

private:
    PeerMeetingRoom& room_;
    std::mutex mutex_;
};

thread_local std::optional<Side> RoomSleeper::side;

// Another installation of the user: its own store, workflow and local-factor
// state (the in-memory manager of the object tests), and a run whose
// management object's link scans the code.
struct Installation {
    Installation() { run = std::make_unique<ScriptedRun>(world); }
    VornCoreLocalLinkSide& link() {
        return VornCoreExtObjectSet::of(run->engine().getExtObjects()).management().getLocalLink();
    }
    // The cast is unchecked. It relies on the link having a secondary core and on that core being
    // a ScriptedRun, which is what Router::create makes, so call this after a scan.
    ScriptedEngine& secondary() { return static_cast<ScriptedRun*>(link().getSecondaryCore())->engine(); }
    bool scan(const VornCoreInput& code) { return link().secondaryLocalLinkQr(code, 0, world.env, nullptr); }
    bool logged(const std::string& line) const {
        return std::find(world.factorLog.begin(), world.factorLog.end(), line) != world.factorLog.end();
    }

    // Declared before `run`, which is built from it: members are destroyed in reverse order, so
    // the run goes first and never outlives its world.
    ObjectWorld world;
    std::unique_ptr<ScriptedRun> run;
};

// Joins every thread of a test on every path.
class Threads {
public:
    // Destroying a std::thread that is still joinable terminates the process, so this covers a
    // test block left early, for instance by an exception. After join() the vector is empty and
    // nothing is left to do here.
    ~Threads() {
        for (auto& thread : threads_) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }
    void start(std::function<void()> body) { threads_.emplace_back(std::move(body)); }
    void join() {
        for (auto& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

private:
    std::vector<std::thread> threads_;
};

// Two installations of the user linked through the peer's meeting room. The
// fixture's run is the first installation (it holds the identity at the
// room's server and shows the code); each other installation has its own
// world. The room's scenario script is the server of a replica link.
class LocalLinkTwoInstallationsInProcess : public LocalLinkFixture {
protected:
    // The sleeper keeps a reference to `room_`, which therefore has to be declared before
    // `sleeper_`: members are initialized in order of declaration, not in the order written here.
    LocalLinkTwoInstallationsInProcess() : sleeper_(std::make_shared<RoomSleeper>(room_)) {
        VornCoreMath::sleeper.set(sleeper_);
        router_ = std::make_shared<Router>();
        router_->worlds = {&world, &second_.world, &stranger_.world};
        VornCoreRunPort::ref.set(router_);
        // The first installation starts with a shared secret and id 9, while the second is given
        // none. Finding the same secret and the same 9 at the second after the link therefore
        // shows that they came through the room.
        factors().secret = Bytes(32, 0x3C);
        factors().secretId = 9;
        factors().rfAck = true;
        factors().rfSync = true;
        second_.world.factors.rfAck = true;
        // Both managers keep what the link gives them in their stores, for the identity files.
        factors().keptInStore = true;
        second_.world.factors.keptInStore = true;
        connect(second_);
        connect(stranger_);
        room_.setScript([this](Side side, const PeerMeetingRoom::Message& sent, PeerMeetingRoom& room) {
            return side == Side::PRIMARY ? primaryAnswer(sent, room) : secondaryAnswer(sent, room);
        });
    }
    // The sleeper is set globally and refers to this fixture's room, so it is taken out before the
    // room is destroyed.
    ~LocalLinkTwoInstallationsInProcess() override { VornCoreMath::sleeper.set(nullptr); }

    // Nested runs go to the world of the installation whose environment made them.
    struct Router : VornCoreRunPort::Factory {
        std::vector<ObjectWorld*> worlds;
        std::unique_ptr<VornCoreRunPort> create(std::int32_t, const VornCoreEnv& env,
                                                const std::shared_ptr<VornSender>&) const override {
            for (ObjectWorld* w : worlds) {
                // Compares the addresses of the IO objects, not their contents, so two
                // installations with equal settings are still told apart.
                if (&w->env.getIO() == &env.getIO()) {
                    ++w->runsMade;
                    return std::make_unique<ScriptedRun>(*w);
                }
            }
            // Marks the test as failed but still returns a run, so the caller has an object to go
            // on with and the failure is reported instead of a crash.
            ADD_FAILURE() << "a run of no installation";
            return std::make_unique<ScriptedRun>(*worlds.front());
        }
    };

    // The installation's exchanges with the code's server go through the room.
    void connect(Installation& installation) {
        PeerMeetingRoom& through = room_;
        ObjectWorld& w = installation.world;
        // Registers a scripted server under the URL of the first installation's run. The opening
        // goes out through onExchange from the engine's outputs; a later call goes out through
        // onWait from the records last sent, together with the link value taken off the engine's
        // list. Both put the room's records and verdicts back into the engine. The installation
        // and the room are captured by reference and must outlive the run.
        w.servers[*run->vuxUrl].push_back(
            NestedScript()
                .provider("sp.source")
                .waitRounds({{}})
                .onExchange([&through](ScriptedRun& r) {
                    PeerMeetingRoom::Message message;
                    for (const auto& record : r.engine().outputs()) {
                        message.records.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
                    }
                    const auto answer = through.exchange(Side::SECONDARY, message);
                    r.engine().setInput(answer.records);
                    r.engine().verdicts = answer.verdicts;
                })
                .onWait([&through, &w](ScriptedRun& r, std::int32_t) {
                    PeerMeetingRoom::Message message;
                    for (const auto& record : w.calls.back().sent) {
                        message.records.push_back(std::make_shared<VornCoreActionRecord>(record.duplicate()));
                    }
                    message.valuePK = takeItem(r.engine(), "VPO/LocalLinkPK");
                    const auto answer = through.exchange(Side::SECONDARY, message);
                    r.engine().setInput(answer.records);
                    r.engine().verdicts = answer.verdicts;
                }));
    }

    // --- the first installation: its run's extended use, step by step, against the room
    void primaryExchange() {
        // One round trip of the first installation. The outputs are duplicated into the message
        // and the link value is taken before clearExchange, and the answer is put in after it, so
        // neither the message nor the answer is lost to the clearing.
        PeerMeetingRoom::Message message;
        for (const auto& record : engine().outputs()) {
            message.records.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
        }
        message.valueK = takeItem(engine(), "VPO/LocalLinkK");
        const auto answer = room_.exchange(Side::PRIMARY, message);
        engine().clearExchange();
        engine().setInput(answer.records);
        engine().verdicts = answer.verdicts;
    }
    // Up to the shown code.
    void primaryStart() {
        // Runs on the test's own thread, so the side is set here and again in primaryRounds, which
        // runs on another. The single exchange carries the room id to primaryAnswer, which opens
        // the room; before that a scanner has nothing to enter.
        RoomSleeper::side = Side::PRIMARY;
        request({linkRequest({{ObjParam::VOMP_SECONDARY_REPLICA}})});
        engine().setoMethod(ObjMethod::VOM_VORN_LOCAL_LINK);
        xu2(ObjMethod::VOM_VORN_LOCAL_LINK);
        primaryExchange();
        aok(ObjMethod::VOM_VORN_LOCAL_LINK);
    }
    // The wait rounds until the link ends, then the end of the extended use.
    void primaryRounds() {
        RoomSleeper::side = Side::PRIMARY;
        // The cap of 500 rounds keeps a link that never finishes from looping for good; waiting()
        // then stays true, which tests can check afterwards.
        for (std::int32_t round = 0; waiting() && round < 500; ++round) {
            primaryExchange();
            xuwr();
            SleepInterrupt wake;
            room_.waitForOther(Side::PRIMARY, wake, kBound);
        }
        // The extended use is closed before the side leaves, so the room hears that the first side
        // is done only when its final state is set.
        link().replicaEnd(me().getSpid(), engine());
        room_.leave(Side::PRIMARY);
    }
    VornCoreInput shownCode() {
        EXPECT_EQ(workflow().codes.size(), 1u);
        return workflow().codes.empty() ? VornCoreInput() : workflow().codes.front();
    }
    // Rebuilds the code with the same URL, index and version, and passes each local parameter's
    // decoded value through `change`. The code must have local parameters, and a missing value
    // reaches `change` as empty bytes, so a change that indexes into them needs a value to be
    // present.
    static VornCoreInput withSecret(const VornCoreInput& code, std::function<void(Bytes&)> change) {
        VornCoreInput copy = code;
        VornCoreInput out;
        out.setVuxUrl(code.getVuxUrl());
        out.setLocalIndex(code.getLocalIndex());
        out.setVersion(code.getVersion());
        for (const auto& parameter : *code.getLocalParameters()) {
            LocalParameterType p = parameter;
            Bytes secret = Base64::decode(p.getParameterValue().value_or(""));
            change(secret);
            p.setParameterValue(Base64::encode(secret));
            out.addLocalParameters(p);
        }
        return out;
    }
    // The second installation's whole side on a thread; the room is told when it is done.
    void secondScans(Threads& threads, Installation& who, const VornCoreInput& code, std::atomic<bool>& result) {
        // The code is copied into the thread, but `who` and `result` are references and must be
        // declared before the Threads object that joins it. Exceptions are caught here because one
        // leaving a thread's function ends the process, and because the room must still be told
        // that this side has left.
        threads.start([this, &who, code, &result] {
            RoomSleeper::side = Side::SECONDARY;
            try {
                result = who.scan(code);
            } catch (const std::exception& error) {
                ADD_FAILURE() << "the second installation raised: " << error.what();
            }
            room_.leave(Side::SECONDARY);
        });
    }

    // --- the server of a replica link: the first installation the primary replica
    PeerMeetingRoom::Message primaryAnswer(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& room) {
        PeerMeetingRoom::Message answer;
        // Returns a copy of `answer` as it stands at the call. Verdicts therefore have to be
        // filled in before reply is called, as phase 0 does.
        const auto reply = [&](std::shared_ptr<VornCoreActionRecord> record) {
            answer.records.push_back(std::move(record));
            return answer;
        };
        if (has(sent.records, ObjParam::VOMP_MEETING_ROOM_ID)) {
            for (const auto& record : sent.records) {
                for (const auto& p : record->getParameters()) {
                    if (p->getParameterName() == ObjParam::VOMP_MEETING_ROOM_ID) {
                        roomId_ = Base64::decode(VornCoreChars::toUtf8(p->getCharParameterValue()).value_or(""));
                    }
                }
            }
            // The whole message is kept, since the first installation's shared secret travels with
            // its room id; secondaryAnswer relays it from here once the other side has entered.
            primarySecret_ = sent.records;
            return reply(PeerMeetingRoom::status(room.open(roomId_, sent.valueK.value_or(Bytes())).status));
        }
        // Noted without returning: the same message still gets the answer of the current phase
        // below.
        if (statusIn(sent.records) == std::optional<std::string>("COR")) {
            primaryConfirmed_ = true;
        }
        // Checked before the phases, so an end by the second side reaches the first even while
        // holdPrimary_ keeps it in phase 1. The recall test depends on this order.
        if (secondaryGone_) {
            // The other side ended the link: its status, relayed.
            auto record = PeerMeetingRoom::status(*secondaryGone_);
            record->addStatusParameter(ObjParam::VOMP_R_SECONDARY_STATUS,
                                       RetCode::create(std::optional<std::string_view>(*secondaryGone_)));
            return reply(record);
        }
        const auto secondaryStatus = [&](const char* code) {
            auto record = std::make_shared<VornCoreActionRecord>();
            record->addStatusParameter(ObjParam::VOMP_R_SECONDARY_STATUS, RetCode::create(std::optional<std::string_view>(code)));
            return reply(record);
        };
        // The phases only move forward. 0 polls until the room knows a successor, 1 sends the
        // direction and the picture, 2 waits for the second side's confirmation and relays it as
        // "COR", and 3 answers "WFC" from then on. A phase that has nothing to tell yet answers
        // with an empty record, and the first side asks again.
        switch (primaryPhase_) {
            case 0: {
                const auto polled = room.poll(roomId_);
                auto record = PeerMeetingRoom::status(polled.status);
                if (polled.successor) {
                    record->addActionParameter(ObjParam::VOMP_VSP_SUCCESSOR_K, polled.successor);
                    answer.verdicts["VPO/LocalLinkK"] = polled.linkK.value_or(false);
                    primaryPhase_ = 1;
                }
                return reply(record);
            }
            case 1: {
                // Staying in phase 1 leaves primaryConfirming_ false, so the second side's "MRC"
                // keeps getting empty answers and it goes on waiting for the room's confirmation.
                if (holdPrimary_) {
                    return reply(std::make_shared<VornCoreActionRecord>());
                }
                auto record = PeerMeetingRoom::status("OK");
                record->addActionParameter(ObjParam::VOMP_SECONDARY_REPLICA);
                record->addActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON, OptBytes(icon()));
                primaryPhase_ = 2;
                primaryConfirming_ = true;
                return reply(record);
            }
            case 2:
                // The second installation's progress, relayed: its confirmed verification.
                if (!secondaryConfirmed_) {
                    return reply(std::make_shared<VornCoreActionRecord>());
                }
                primaryPhase_ = 3;
                return secondaryStatus("COR");
            default:
                return secondaryStatus("WFC");
        }
    }
    // The second installation the secondary replica.
    PeerMeetingRoom::Message secondaryAnswer(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& room) {
        PeerMeetingRoom::Message answer;
        const auto reply = [&](std::shared_ptr<VornCoreActionRecord> record) {
            answer.records.push_back(std::move(record));
            return answer;
        };
        // An end record can carry a status of its own, so it is recognized before the status
        // branches could take it for an ordinary report. Without a status the end is kept as
        // "ERR".
        if (isEnd(sent.records)) {
            secondaryGone_ = statusIn(sent.records).value_or("ERR");
            return reply(std::make_shared<VornCoreActionRecord>());
        }
        if (has(sent.records, ObjParam::VOMP_MEETING_ROOM_ID)) {
            Bytes id;
            for (const auto& record : sent.records) {
                for (const auto& p : record->getParameters()) {
                    if (p->getParameterName() == ObjParam::VOMP_MEETING_ROOM_ID) {
                        id = Base64::decode(VornCoreChars::toUtf8(p->getCharParameterValue()).value_or(""));
                    }
                }
            }
            // A room id or link value that the room does not accept ends here with the room's
            // status alone. The first installation's secret is relayed only below, after an "OK".
            const auto entered = room.enter(id, sent.valuePK.value_or(Bytes()));
            if (entered.status != "OK") {
                return reply(PeerMeetingRoom::status(entered.status));
            }
            answer.verdicts["VPO/LocalLinkPK"] = entered.linkPK.value_or(false);
            auto record = PeerMeetingRoom::status("OK");
            record->addActionParameter(ObjParam::VOMP_SECONDARY_REPLICA);
            // The first installation's shared secret, as it sent it to the room.
            PeerMeetingRoom::relay(*record, primarySecret_,
                                   {name(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY), name(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID)});
            return reply(record);
        }
        if (!has(sent.records, ObjParam::VOMP_R_STATUS)) {
            // The opening: the link's profile.
            return reply(action(MGMT, ObjMethod::VOM_VORN_LOCAL_LINK,
                                {{ObjParam::VO_PROF_HASH_ALGORITHM, "SHA-256"},
                                 {ObjParam::VO_PAR_WAITING_DELAY, "1"},
                                 {ObjParam::VO_PROF_NAME_ALGORITHM, "HmacSHA256"},
                                 {ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"}}));
        }
        const std::string status = statusIn(sent.records).value_or("");
        if (status == "MRC") {
            // The second side may ask for the confirmation before the first has been shown the
            // picture. It gets an empty record until then, and "MRR" with the same picture
            // afterwards.
            if (!primaryConfirming_) {
                return reply(std::make_shared<VornCoreActionRecord>());
            }
            auto record = PeerMeetingRoom::status("MRR");
            record->addActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON, OptBytes(icon()));
            return reply(record);
        }
        // Either side can confirm first. If the first installation already has, the answer is
        // "COR" at once; otherwise it is "OK", and the second side learns of the confirmation
        // through its later "WFC" messages.
        if (status == "COR") {
            secondaryConfirmed_ = true;
            return reply(PeerMeetingRoom::status(primaryConfirmed_ ? "COR" : "OK"));
        }
        if (status == "WFC") {
            return reply(primaryConfirmed_ ? PeerMeetingRoom::status("COR") : std::make_shared<VornCoreActionRecord>());
        }
        return reply(PeerMeetingRoom::status("OK"));
    }
    static bool isEnd(const PeerMeetingRoom::Records& records) {
        for (const auto& record : records) {
            if (record && record->getAction() == ObjMethod::VOM_VORN_LOCAL_LINK_END) {
                return true;
            }
        }
        return false;
    }
    // One source for both answers, so the two users are shown the same picture.
    static Bytes icon() { return Bytes{7, 7, 7, 7, 7, 7}; }

    PeerMeetingRoom room_;
    std::shared_ptr<RoomSleeper> sleeper_;
    std::shared_ptr<Router> router_;
    Installation second_;
    Installation stranger_;
    // What the server knows of the link.
    Bytes roomId_;
    PeerMeetingRoom::Records primarySecret_;
    // Runs from 0 to 3 as in primaryAnswer, and is never set back: one fixture plays one link.
    std::int32_t primaryPhase_ = 0;
    std::atomic<bool> holdPrimary_{false};
    bool primaryConfirming_ = false;
    bool primaryConfirmed_ = false;
    bool secondaryConfirmed_ = false;
    // Empty while the second side is still in the link; once set, it decides each later answer to
    // the first side, apart from a message that carries a room id.
    std::optional<std::string> secondaryGone_;
};

TEST_F(LocalLinkTwoInstallationsInProcess, AReplicaLinkEndsOkOnBothSidesWithTheSameSharedSecret) {
    primaryStart();
    ASSERT_EQ(link().getState(), State::OIS_WAIT_FOR_SECONDARY_VORN_START);
    const VornCoreInput code = shownCode();
    std::atomic<bool> linked{false};
    {
        Threads threads;
        threads.start([this] { primaryRounds(); });
        secondScans(threads, second_, code, linked);
        threads.join();
    }
    EXPECT_FALSE(sleeper_->hung);
    // The first installation: the link done, the replica server recorded.
    EXPECT_FALSE(waiting());
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);
    EXPECT_EQ(link().getAction(), ObjParam::VOMP_SECONDARY_REPLICA);
    EXPECT_TRUE(logged("setReplicaVuxSpid sp.source LocalReplicaSecondarVorn"));
    EXPECT_TRUE(logged("confirmReplicaFactor"));
    // The second installation: the replica of the identity, the same shared secret and id.
    EXPECT_TRUE(linked);
    EXPECT_EQ(second_.secondary().getStatusVorn(), RetCode::VORN_RC_OK);
    EXPECT_EQ(second_.world.finalSignals.back(), RetCode::VORN_RC_OK);
    EXPECT_EQ(second_.link().getLinkStatus(), RetCode::VORN_RC_OK);
    EXPECT_EQ(second_.link().getAction(), ObjParam::VOMP_SECONDARY_REPLICA);
    EXPECT_EQ(text(second_.secondary().getActSecIdRecord()->getSpid()), "sp.source");
    // The second world began without a secret, so equality here means that the relayed one was
    // taken over, not that both were set up alike.
    EXPECT_EQ(second_.world.factors.secret, factors().secret);
    EXPECT_EQ(second_.world.factors.secretId, 9);
    EXPECT_TRUE(second_.logged("setReplicaVuxSpid sp.source LocalReplicaPrimaryVorn"));
    EXPECT_TRUE(second_.logged("confirmReplicaFactor"));
    EXPECT_TRUE(second_.logged("beginReplicaLfVerification sp.source"));
    EXPECT_FALSE(second_.logged("recallReplicaFactor"));

    // After saving and reloading, each identity file holds the replica server,
    // this installation's role in the replica and the confirmed replica factor.
    SavedIdentityFile first(*world.store);
    EXPECT_EQ(first.memory().getReplicaVuxSpid(), OptChars(chars("sp.source")));
    // The types are crossed between the two files: the installation that showed the code is saved
    // with the secondary type, and the one that scanned it with the primary type.
    EXPECT_EQ(first.memory().getReplicaType(), ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN);
    EXPECT_EQ(first.replicaReference("sp.source"), "confirmed");
    SavedIdentityFile second(*second_.world.store);
    EXPECT_EQ(second.memory().getReplicaVuxSpid(), OptChars(chars("sp.source")));
    EXPECT_EQ(second.memory().getReplicaType(), ReplicaType::REPLICA_TYPE_LOCAL_PRIMARY_VORN);
    EXPECT_EQ(second.replicaReference("sp.source"), "confirmed");
    EXPECT_EQ(second.memory().getVornSharedSecret(), factors().secret);
    EXPECT_EQ(second.memory().getVornSharedSecretId(), 9);
}

TEST_F(LocalLinkTwoInstallationsInProcess, AStrangerWithOneFlippedByteFindsNoRoomWhileThePairStillLinks) {
    primaryStart();
    const VornCoreInput code = shownCode();
    // Changes one bit of the first byte, for example 0x3C to 0x3D. The room id is derived from the
    // secret, so even this small change leads to a different room.
    const VornCoreInput flipped = withSecret(code, [](Bytes& secret) { secret[0] ^= 0x01; });
    const auto storedBefore = stranger_.world.store->getMemory().size();
    std::atomic<bool> strangerDone{false};
    {
        Threads threads;
        // Started by hand instead of through secondScans, which would report the SECONDARY side as
        // having left. The real second installation still has to use that side of the same room
        // afterwards.
        threads.start([&] {
            RoomSleeper::side = Side::SECONDARY;
            strangerDone = stranger_.scan(flipped);
        });
        threads.join();
    }
    // The scan returns true although the link failed, so the outcome has to be read from the link
    // status and the run's status, here UMR.
    EXPECT_TRUE(strangerDone);
    EXPECT_EQ(stranger_.secondary().getStatusVorn(), RetCode::VUX_RC_UMR);
    EXPECT_EQ(stranger_.link().getLinkStatus(), RetCode::VUX_RC_UMR);
    EXPECT_FALSE(stranger_.world.factors.secret);
    EXPECT_EQ(stranger_.world.store->getMemory().size(), storedBefore);
    EXPECT_FALSE(room_.isOpen(PeerMeetingRoom::roomIdOf(Base64::decode(
        flipped.getLocalParameters()->front().getParameterValue().value_or("")))));

    std::atomic<bool> linked{false};
    {
        Threads threads;
        threads.start([this] { primaryRounds(); });
        secondScans(threads, second_, code, linked);
        threads.join();
    }
    EXPECT_FALSE(sleeper_->hung);
    EXPECT_TRUE(linked);
    EXPECT_EQ(second_.link().getLinkStatus(), RetCode::VORN_RC_OK);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);
    EXPECT_EQ(second_.world.factors.secret, factors().secret);
}

TEST_F(LocalLinkTwoInstallationsInProcess, TheCodeOpenedAsALaunchUrlIsRefusedBeforeAnyExchange) {
    primaryStart();
    const VornCoreInput code = shownCode();
    // The room already holds the first installation's opening exchange, so the test compares the
    // log's size before and after instead of expecting an empty log.
    const auto logged = room_.log().size();
    VornCoreLocalServer server(0, {}, VornInputType::VORN_INP_TYPE_URI_SCHEMA);
    const VornCoreResult result = server.procesLocalRequest(code, second_.world.env, nullptr);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::NOTHING_TO_DO));
    EXPECT_EQ(room_.log().size(), logged);
    EXPECT_TRUE(second_.world.calls.empty());
    EXPECT_FALSE(second_.world.factors.secret);
    // As a scanned code the same text links.
    VornCoreLocalServer scanner(0, {}, VornInputType::VORN_INP_TYPE_QR_CODE);
    std::atomic<bool> done{false};
    {
        Threads threads;
        threads.start([this] { primaryRounds(); });
        // Goes through the local server instead of Installation::scan, so this thread sets its
        // side and leaves the room itself, as secondScans otherwise does.
        threads.start([&] {
            RoomSleeper::side = Side::SECONDARY;
            const VornCoreResult scanned = scanner.procesLocalRequest(code, second_.world.env, nullptr);
            done = scanned.getVornFinalAction() ==
                   std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_READER);
            room_.leave(Side::SECONDARY);
        });
        threads.join();
    }
    EXPECT_TRUE(done);
    EXPECT_GT(room_.log().size(), logged);
}

TEST_F(LocalLinkTwoInstallationsInProcess, ARecallFromAnotherThreadEndsBothSides) {
    holdPrimary_ = true;
    second_.world.workflow->recallWakes = true;
    // Once waiting for the room's confirmation, the second installation
    // pauses until the user's recall wakes it.
    sleeper_->holdsUntilWoken = [this](Side side) {
        // The same count of 5 is used by the recalling thread below, and the two must change
        // together. Up to it the second side's pauses end when the other side moves; from it on
        // only its own wake-up ends them, so the recall always finds it pausing or about to pause.
        return side == Side::SECONDARY && room_.sent(Side::SECONDARY) >= 5;
    };
    primaryStart();
    const VornCoreInput code = shownCode();
    std::atomic<bool> linked{false};
    {
        Threads threads;
        threads.start([this] { primaryRounds(); });
        secondScans(threads, second_, code, linked);
        threads.start([this] {
            // The user recalls the link while the second installation waits for the room's confirmation.
            while (room_.sent(Side::SECONDARY) < 5 && !sleeper_->hung) {
                // A change that lands between reading sent() and changes() is not noticed by this
                // wait, but the limit of 100 brings the loop back to read the count again.
                room_.waitForChange(room_.changes(), 100);
            }
            second_.world.workflow->recallNow();
        });
        threads.join();
    }
    EXPECT_FALSE(sleeper_->hung);
    EXPECT_TRUE(linked);
    // NAU is the status of the recalled link, while `linked` is true as well: as with the
    // stranger, a handled scan is not the same as a completed link.
    EXPECT_EQ(second_.link().getLinkStatus(), RetCode::VORN_RC_NAU);
    EXPECT_EQ(second_.secondary().getStatusVorn(), RetCode::VORN_RC_NAU);
    EXPECT_TRUE(second_.logged("recallReplicaFactor"));
    // Nothing of the withdrawn replica reaches the identity file as confirmed.
    EXPECT_NE(SavedIdentityFile(*second_.world.store).replicaReference("sp.source"), "confirmed");
    // The first installation heard the recall from the room and ended too.
    EXPECT_EQ(link().getState(), State::OIS_FINISHED);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_NAU);
    EXPECT_FALSE(waiting());
}

TEST_F(LocalLinkTwoInstallationsInProcess, ARedirectionPollsTheSecondInstanceUntilItTimesOut) {
    // The second peer instance: its room never sees the other side.
    PeerMeetingRoom home;
    // An opening, which has neither a room id nor a status, gets the profile so that the poll can
    // go on to its proof. Anything else is answered "UMR", so no poll ever succeeds and only the
    // number of tries can end them.
    home.setScript([](Side, const PeerMeetingRoom::Message& sent, PeerMeetingRoom&) {
        PeerMeetingRoom::Message answer;
        if (!has(sent.records, ObjParam::VOMP_MEETING_ROOM_ID) && !has(sent.records, ObjParam::VOMP_R_STATUS)) {
            answer.records.push_back(action(MGMT, ObjMethod::VOM_VORN_LOCAL_LINK,
                                            {{ObjParam::VO_PROF_HASH_ALGORITHM, "SHA-256"},
                                             {ObjParam::VO_PROF_NAME_ALGORITHM, "HmacSHA256"},
                                             {ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"}}));
        } else {
            answer.records.push_back(PeerMeetingRoom::status("UMR"));
        }
        return answer;
    });
    identity("sp.home", std::string(kHome));
    // The first installation's own nested runs reach the second instance too.
    world.servers[kHome].push_back(
        NestedScript()
            .provider("sp.home")
            .waitRounds({{}})
            .onExchange([&home](ScriptedRun& r) {
                PeerMeetingRoom::Message message;
                for (const auto& record : r.engine().outputs()) {
                    message.records.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
                }
                r.engine().setInput(home.exchange(Side::SECONDARY, message).records);
            })
            .onWait([&home, this](ScriptedRun& r, std::int32_t) {
                PeerMeetingRoom::Message message;
                for (const auto& record : world.calls.back().sent) {
                    message.records.push_back(std::make_shared<VornCoreActionRecord>(record.duplicate()));
                }
                message.valuePK = takeItem(r.engine(), "VPO/LocalLinkPK");
                r.engine().setInput(home.exchange(Side::SECONDARY, message).records);
            }));
    primaryStart();
    // The other installation proved the secret: the server sends the first one to its replica home.
    link().setState(State::OIS_DO_SHARED_SECRET_SYNC);
    room_.injectRedirect(Side::PRIMARY, "sp.home", kHome);
    {
        Threads threads;
        threads.start([this] {
            RoomSleeper::side = std::nullopt;  // the home polls pause on their own
            primaryExchange();
            xuwr();
            link().replicaEnd(me().getSpid(), engine());
            room_.leave(Side::PRIMARY);
        });
        threads.join();
    }
    EXPECT_EQ(link().getLinkStatus(), RetCode::VUX_RC_MET);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VUX_RC_MET);
    EXPECT_EQ(link().getReplicaHomeVuxUrl(), std::optional<std::string>(kHome));
    // One poll and ten more, each after a pause of a second; each poll an opening and its proof.
    EXPECT_EQ(std::count(sleeper_->pauses.begin(), sleeper_->pauses.end(), Rules::HOME_POLL_PAUSE_MILLIS), 11);
    // Only messages whose first record has a line starting with the room id are counted. An
    // opening carries no such line, so each poll adds one: the first poll and ten more make 11,
    // matching the pauses.
    std::int32_t proofs = 0;
    for (const auto& entry : home.log()) {
        if (entry.toRoom && !entry.records.empty()) {
            for (const auto& line : entry.records.front()) {
                proofs += line.rfind("MeetingRoom##Id=", 0) == 0 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(proofs, 11);
}

}  // namespace
}  // namespace vorn::test
