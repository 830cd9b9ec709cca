#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "vocabulary/Bytes.h"

namespace vorn {

// The server side of the local link's meeting rooms, for tests: rooms are
// opened by the primary installation with its room id and its proof value
// (valueK), entered by the other installation with the room id and its proof
// (valuePK), and the server's two verdicts follow from whether the digest of
// the entrant's valuePK is the primary's valueK. Thread-free, like the peer.
class PeerMeetingRoom {
public:
    // What the server answers the primary, as wire codes and verdicts.
    struct Answer {
        std::string status;        // "OK", "DMR", "UMR", "MET"
        OptBytes successor;        // the digest of valueK, once the other side proved the secret
        std::optional<bool> linkK;       // verdict on the primary's item, once someone entered
        std::optional<bool> linkPK;      // verdict on the entrant's item
    };

    explicit PeerMeetingRoom(std::string digest = "SHA-256") : digest_(std::move(digest)) {}

    // The primary opens a room; "DMR" when the id is taken or a "DMR" was asked for.
    Answer open(const Bytes& roomId, const Bytes& valueK);
    // The next open answers "DMR" once, whatever the id (a server that finds the room taken).
    void answerDmrOnce() { dmrOnce_ = true; }
    // The other installation enters: "UMR" for a room nobody opened; otherwise
    // its proof is checked and the verdicts are kept for the primary's next poll.
    Answer enter(const Bytes& roomId, const Bytes& valuePK);
    // The primary's wait answer: "UMR" until someone entered, then the verdicts.
    Answer poll(const Bytes& roomId) const;
    bool isOpen(const Bytes& roomId) const { return rooms_.count(roomId) != 0; }

private:
    struct Room {
        Bytes valueK;
        bool entered = false;
        bool proved = false;
    };
    std::string digest_;
    std::map<Bytes, Room> rooms_;
    bool dmrOnce_ = false;
};

}  // namespace vorn
