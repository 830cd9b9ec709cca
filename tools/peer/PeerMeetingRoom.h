#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VornPeer.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

class SleepInterrupt;
class VornCoreActionRecord;

// The server side of the local link's meeting rooms, for tests: rooms are
// opened by the primary installation with its room id and its proof value
// (valueK), entered by the other installation with the room id and its proof
// (valuePK), and the server's two verdicts follow from whether the digest of
// the entrant's valuePK is the primary's valueK.
//
// The second half serves both installations at once: each side's message
// goes through `exchange`, which logs it, answers an injected code first and
// otherwise asks the scenario script, the server's behaviour for the test
// (what it relays of the other side: statuses, factor and object records,
// shared secrets, breaks and ends). Exchanges are serialised by one lock, so
// the two installations may run on their own threads; every exchange signals
// a change that their sleepers wait for.
class PeerMeetingRoom {
public:
    enum class Side : std::uint8_t { PRIMARY, SECONDARY };
    using Records = std::vector<std::shared_ptr<VornCoreActionRecord>>;
    // One message through the room: its action records, the link values its
    // anti-attack items carry, and (in answers) the server's verdicts on them
    // by item name ("VPO/LocalLinkK", "VPO/LocalLinkPK").
    struct Message {
        Records records;
        OptBytes valueK;
        OptBytes valuePK;
        std::map<std::string, bool> verdicts;
        // Over a peer: in answers, the value each verdict is about (the
        // server's proof that it knows it); in sent messages, whether the
        // sender's item of a type carries a value.
        std::map<std::string, Bytes> verdictValues;
        std::function<bool(AuthVectorType, const Bytes&)> carries;
        // In answers over a peer: the server ends the side's exchange with its error of this status.
        std::optional<std::string> endWith;
        // In answers over a peer: the answer waits for this (asked again after
        // each other request) and the rest of this one is unused.
        std::function<std::optional<Message>()> later;
        // In answers: the room's change count once this exchange was made.
        std::uint64_t change = 0;
    };
    // A message as the log keeps it: who, which way, each record as lines
    // "Name=value" (bytes in hex, "|secondary" when there is one).
    struct Logged {
        Side side;
        bool toRoom;
        std::vector<std::vector<std::string>> records;
    };
    using Script = std::function<Message(Side side, const Message& sent, PeerMeetingRoom& room)>;

    // What the server answers the primary, as wire codes and verdicts.
    struct Answer {
        std::string status;        // "OK", "DMR", "UMR", "MET"
        OptBytes successor;        // the digest of valueK, once the other side proved the secret
        std::optional<bool> linkK;       // verdict on the primary's item, once someone entered
        std::optional<bool> linkPK;      // verdict on the entrant's item
        OptBytes valueK;                 // the primary's proof value, once an entrant proved it
    };

    explicit PeerMeetingRoom(std::string digest = "SHA-256") : digest_(std::move(digest)) {}

    // The primary opens a room; "DMR" when the id is taken or a "DMR" was asked for.
    Answer open(const Bytes& roomId, const Bytes& valueK);
    // The same when the server only can check a value against the primary's
    // item (over a peer, where the item comes under the session's MAC).
    Answer open(const Bytes& roomId, std::function<bool(const Bytes& valueK)> provesValueK);
    // The next open answers "DMR" once, whatever the id (a server that finds the room taken).
    void answerDmrOnce() { dmrOnce_ = true; }
    // The other installation enters: "UMR" for a room nobody opened; otherwise
    // its proof is checked and the verdicts are kept for the primary's next poll.
    Answer enter(const Bytes& roomId, const Bytes& valuePK);
    // The same with the entrant's claim of the primary's proof value (what it
    // sends in the clear beside its own item, over a peer).
    Answer enterClaiming(const Bytes& roomId, const Bytes& valueK);
    // The primary's wait answer: "UMR" until someone entered, then the verdicts.
    Answer poll(const Bytes& roomId) const;
    bool isOpen(const Bytes& roomId) const {
        std::lock_guard lock(mutex_);
        return rooms_.count(roomId) != 0;
    }

    // --- the second half
    void setScript(Script script);
    // Told of each answer the room gives a side, the script's or one put in
    // its place, under the room's lock: the server learns of the failures it
    // answered without its script.
    using Answered = std::function<void(Side side, const Message& sent, const Message& answer)>;
    void setAnswered(Answered answered);
    Message exchange(Side side, const Message& sent);
    // The room behind a peer: its hook serves the extended-use rounds as the
    // primary's exchanges and the secondary rounds as the other side's, each
    // round's parameters as the message's records and the answer's records
    // (with the verdicts and their values) as the round's answer.
    VornPeer::RoundHook hook();
    static Records recordsOf(const std::vector<PeerParameter>& parameters);
    static std::vector<PeerParameter> parametersOf(const Records& records);
    static VornPeer::RoundAnswer roundAnswerOf(const Message& answer);
    // The side's next answer is only this status ("UMR", "CMR", "MET", ...).
    void inject(Side side, std::string status);
    // The side's answer to its first message that `at` holds is `answer`, in
    // place of the script's (the server fails the link at that step); the
    // script never sees that message.
    void injectAt(Side side, std::function<bool(const Message& sent)> at, Message answer);
    // How many of those answers no message has taken yet.
    std::size_t unusedInjections() const;
    // The side's next answer sends the link to another instance: "RHM" naming its provider and URL.
    void injectRedirect(Side side, std::string spid, std::string url);
    // That answer's record, for a script that redirects at a moment of its own.
    static std::shared_ptr<VornCoreActionRecord> redirect(std::string_view spid, std::string_view url);
    std::vector<Logged> log() const;
    // How many messages a side sent; the last one it sent (none before its first).
    std::int32_t sent(Side side) const;
    std::optional<Message> last(Side side) const;
    // Changes so far, and a wait for the next one: false when `millis` passed without one.
    std::uint64_t changes() const;
    bool waitForChange(std::uint64_t seen, std::int64_t millis) const;
    // A side's pause: until the other side has exchanged since this side's
    // last exchange, or has left, or waits for an answer, or `wake` is raised (the side's own wake-up,
    // forwarded there), or `millis` passed. Of two sides waiting on each other
    // the one that exchanged first never waits, so they cannot block each other.
    // True when the other side moved on or left.
    bool waitForOther(Side side, SleepInterrupt& wake, std::int64_t millis);
    // The side is done: the other side's pauses no longer wait for it.
    void leave(Side side);

    // The room id the holder of a link secret derives, as the server knows it.
    static Bytes roomIdOf(const Bytes& secret, std::string_view hmac = "HmacSHA256", std::string_view coding = "UTF-8");
    // A record of one status and the named parameters of `from`, copied (a relay).
    static std::shared_ptr<VornCoreActionRecord> status(std::string code);
    static void relay(VornCoreActionRecord& to, const Records& from, const std::vector<std::string>& names);
    static std::vector<std::string> lines(const VornCoreActionRecord& record);

private:
    struct Room {
        std::function<bool(const Bytes&)> provesValueK;
        Bytes valueK;  // known once proved
        bool entered = false;
        bool proved = false;
    };
    std::string digest_;
    std::map<Bytes, Room> rooms_;
    bool dmrOnce_ = false;

    void logged(Side side, bool toRoom, const Records& records);
    void changed(Side side);
    bool movedOn(Side side) const;

    mutable std::recursive_mutex mutex_;
    mutable std::condition_variable_any change_;
    std::uint64_t changes_ = 0;
    Script script_;
    Answered answered_;
    std::map<Side, std::deque<Message>> injected_;
    struct InjectedAt {
        std::function<bool(const Message&)> at;
        Message answer;
    };
    std::map<Side, std::vector<InjectedAt>> injectedAt_;
    std::map<Side, Message> last_;
    std::map<Side, std::int32_t> sent_;
    std::map<Side, std::uint64_t> lastChange_;
    std::map<Side, bool> left_;
    // Sides whose answer waits for the other side (which then never waits for them).
    std::map<Side, bool> held_;
    std::map<Side, std::vector<SleepInterrupt*>> waiters_;
    std::vector<Logged> log_;
};

}  // namespace vorn
