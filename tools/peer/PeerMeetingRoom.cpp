#include "PeerMeetingRoom.h"

#include "crypto/VornCryptoServices.h"

namespace vorn {

PeerMeetingRoom::Answer PeerMeetingRoom::open(const Bytes& roomId, const Bytes& valueK) {
    if (dmrOnce_ || rooms_.count(roomId) != 0) {
        dmrOnce_ = false;
        return {"DMR", std::nullopt, std::nullopt, std::nullopt};
    }
    rooms_[roomId] = Room{valueK, false, false};
    return {"OK", std::nullopt, std::nullopt, std::nullopt};
}

PeerMeetingRoom::Answer PeerMeetingRoom::enter(const Bytes& roomId, const Bytes& valuePK) {
    const auto it = rooms_.find(roomId);
    if (it == rooms_.end()) {
        return {"UMR", std::nullopt, std::nullopt, std::nullopt};
    }
    Room& room = it->second;
    room.entered = true;
    room.proved = VornCryptoServices::isMacEqual(VornCryptoServices::doDigest(valuePK, digest_), room.valueK);
    return {"OK", std::nullopt, room.proved, room.proved};
}

PeerMeetingRoom::Answer PeerMeetingRoom::poll(const Bytes& roomId) const {
    const auto it = rooms_.find(roomId);
    if (it == rooms_.end() || !it->second.entered) {
        return {"UMR", std::nullopt, std::nullopt, std::nullopt};
    }
    const Room& room = it->second;
    // Only a proved entrant earns the successor value; the verdicts tell the primary either way.
    OptBytes successor =
        room.proved ? VornCryptoServices::doDigest(room.valueK, digest_) : OptBytes(std::nullopt);
    return {"OK", successor, room.proved, room.proved};
}

}  // namespace vorn
