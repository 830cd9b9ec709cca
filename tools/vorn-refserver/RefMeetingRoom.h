#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PeerMeetingRoom.h"
#include "RefReplicaRelay.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

class RefPeerProtocolSide;
class VornCoreActionRecord;

// The meeting room the reference server links two installations of one user
// through, as replicas: the first holds the identity and shows the link's
// code, the second scans it, gets its own identity here in place of the
// link's first step, and becomes the replica. The server relays between the
// two what a replica link needs: the first one's shared secret and the
// room's picture; then, once both know their roles, each side's status (the
// second's as the first one's secondary status) and the synchronisation
// records of its objects and local factors, and a side's end or recall.
//
// Outside a link the server is the pair's replica server (`RefReplicaRelay`).
//
// A link starts with `prepareLink`: the next open is an extended use in
// which the server asks the identity's installation for the link. The room
// serves the rounds of that link only; it leaves the peer's other exchanges
// alone. Called under the server's lock; the room's script runs under the
// room's own lock.
class RefMeetingRoom {
public:
    // A side that goes on past this many rounds is ended by the server.
    static constexpr std::int32_t ROUND_LIMIT = 600;

    explicit RefMeetingRoom(std::shared_ptr<RefPeerProtocolSide> side);
    RefMeetingRoom(const RefMeetingRoom&) = delete;
    RefMeetingRoom& operator=(const RefMeetingRoom&) = delete;

    // The next open asks for a replica link; a link still going on is dropped.
    // The server is the pair's home: its R3 address and the user's page there.
    void prepareLink(const std::string& r3Url, const std::string& guiUrl);
    // While held, the first installation is told that nobody entered the
    // room, whoever did: it keeps showing its code (a user who takes longer).
    void holdFirst(bool hold);
    // What the server knows of the link, as JSON: its phase on either side,
    // the verdicts, how each side ended, and every message through the room.
    std::string stateJson() const;

    // The picture the room shows both sides of a link to compare (a PNG).
    static Bytes confirmationIcon(const Bytes& roomId);

    // The room both sides exchange through: a test's pauses wait on it for
    // the other side (`PeerMeetingRoom::waitForOther`).
    PeerMeetingRoom& room() { return room_; }

private:
    using Message = PeerMeetingRoom::Message;
    using Side = PeerMeetingRoom::Side;
    // What one side told the room for the other: its last status worth
    // passing on, and the synchronisation records it sent.
    struct Relay {
        std::optional<std::string> status;
        PeerMeetingRoom::Records from;  // the message that carried the status
        PeerMeetingRoom::Records records;
        // The records came while the side verified its factor here: they go
        // with its next status (its outcome), not before.
        bool held = false;
        // What the side told after `status` before the other side was told
        // that, in order: the other side takes each status in its turn.
        std::vector<Relay> later;
    };
    // The other side was told the front of `relay`: the next one waits there.
    static void toldTheOther(Relay& relay);

    // Whether a round is one of the link's two exchanges; the first round of
    // each binds the exchange by its authId.
    bool ofTheLink(const VornPeer::Round& round);
    Message firstAnswer(const Message& sent, PeerMeetingRoom& room);
    Message secondAnswer(const Message& sent, PeerMeetingRoom& room);
    // The second is told to end as the first ended the link.
    Message firstsEnd() const;
    // Once both sides know their roles, what a side sends goes to the other.
    void keepForOther(Side from, const Message& sent);
    // The answer to the first installation once the link is relayed: the
    // second one's status as the secondary status, with its records.
    Message relayedToFirst();
    // The answer to the second installation's message of status `status`.
    Message relayedToSecond(const std::optional<std::string>& status);
    std::optional<Message> ranOn(std::int32_t& rounds, Side side);
    // A message of `side` came: noted; the other side that entered and went
    // silent for too long is gone.
    void heardOf(Side side);
    // The answer names this server as the replica pair's home server.
    void nameTheHome(VornCoreActionRecord& record) const;
    // The second installation's identity has a personal code of its own
    // here: it verifies the link with that code.
    bool secondHasOwnCode() const;
    // The room answered a side (its script, or a failure put in its place):
    // an answer that ends the first's link without a further word from it is
    // the first's end.
    void answered(Side to, const Message& sent, const Message& answer);
    // The link ended as a failure: the identity the server made for the
    // second installation is forgotten with it, and one it had stays its
    // own user's, with its own personal code.
    void failed();

    std::shared_ptr<RefPeerProtocolSide> side_;
    PeerMeetingRoom room_;
    // The replica server's part outside the link.
    RefReplicaRelay relay_;

    // The link's state, under the room's lock (the script's) or `mutex_`.
    mutable std::recursive_mutex mutex_;
    bool active_ = false;
    std::string homeR3Url_;
    std::string homeGuiUrl_;
    OptBytes firstExchange_;
    OptBytes secondExchange_;
    // The identities the server kept when the link began, and the second
    // installation's once it spoke (made here when it is none of them).
    std::vector<Bytes> keptUids_;
    OptBytes firstUid_;
    OptBytes secondUid_;
    Bytes roomId_;
    PeerMeetingRoom::Records firstSecret_;
    OptBytes firstProof_;
    std::int32_t firstPhase_ = 0;
    std::int32_t firstRounds_ = 0;
    std::int32_t secondRounds_ = 0;
    // Its looks while its user answered there.
    std::int32_t secondLooks_ = 0;
    bool firstConfirming_ = false;
    bool holdFirst_ = false;
    // The second installation was shown the room's picture: from then on the room relays.
    bool secondRelayed_ = false;
    std::optional<bool> secondProved_;
    std::optional<std::string> firstGone_;
    // When each side was last heard of.
    std::chrono::steady_clock::time_point firstSeen_;
    std::chrono::steady_clock::time_point secondSeen_;
    // The message the first ended the link with.
    PeerMeetingRoom::Records firstGoneWith_;
    // The first ended it after the server found its personal code wrong.
    bool firstCodeWrong_ = false;
    // The server's factor verdicts before the link: the later ones are the link's.
    std::size_t verdictsBefore_ = 0;
    std::optional<std::string> secondGone_;
    Relay toFirst_;
    Relay toSecond_;
    // The statuses each side sent once the link was relayed, in order.
    std::vector<std::string> firstStatuses_;
    std::vector<std::string> secondStatuses_;
};

}  // namespace vorn
