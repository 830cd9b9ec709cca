#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "PeerMeetingRoom.h"
#include "vocabulary/Bytes.h"

namespace vorn {

class RefPeerProtocolSide;

// The meeting room the reference server links two installations of one user
// through, as replicas: the first holds the identity and shows the link's
// code, the second scans it, gets its own identity here in place of the
// link's first step, and becomes the replica. The server relays between the
// two what a replica link needs: the first one's shared secret, each side's
// progress (confirmations, the room's picture), the synchronisation records
// of the local factors, and a side's end or recall.
//
// A link starts with `prepareLink`: the next open is an extended use in
// which the server asks the identity's installation for the link. The room
// serves the rounds of that link only; it leaves the peer's other exchanges
// alone. Called under the server's lock; the room's script runs under the
// room's own lock.
class RefMeetingRoom {
public:
    explicit RefMeetingRoom(std::shared_ptr<RefPeerProtocolSide> side);
    RefMeetingRoom(const RefMeetingRoom&) = delete;
    RefMeetingRoom& operator=(const RefMeetingRoom&) = delete;

    // The next open asks for a replica link; a link still going on is dropped.
    void prepareLink();
    // What the server knows of the link, as JSON: its phase on either side,
    // the verdicts, how each side ended, and every message through the room.
    std::string stateJson() const;

    // The picture the room shows both sides to compare (a small PNG).
    static Bytes confirmationIcon();

private:
    using Message = PeerMeetingRoom::Message;
    using Side = PeerMeetingRoom::Side;

    Message firstAnswer(const Message& sent, PeerMeetingRoom& room);
    Message secondAnswer(const Message& sent, PeerMeetingRoom& room);
    // The factor records one side sent, handed to the other with its next answer.
    void keepForOther(Side from, const Message& sent);
    Message withRelayed(Side to, Message answer);
    std::optional<Message> ranOn(std::int32_t& rounds, Side side);

    std::shared_ptr<RefPeerProtocolSide> side_;
    PeerMeetingRoom room_;

    // The link's state, under the room's lock (the script's) or `mutex_`.
    mutable std::recursive_mutex mutex_;
    bool active_ = false;
    Bytes roomId_;
    PeerMeetingRoom::Records firstSecret_;
    OptBytes firstProof_;
    std::int32_t firstPhase_ = 0;
    std::int32_t firstRounds_ = 0;
    std::int32_t secondRounds_ = 0;
    bool firstConfirming_ = false;
    bool firstConfirmed_ = false;
    bool secondConfirmed_ = false;
    std::optional<bool> secondProved_;
    std::optional<std::string> firstGone_;
    std::optional<std::string> secondGone_;
    PeerMeetingRoom::Records toFirst_;
    PeerMeetingRoom::Records toSecond_;
};

}  // namespace vorn
