#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PeerMeetingRoom.h"
#include "VornPeer.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

class RefPeerProtocolSide;

// What the reference server does as the replica server of one user's
// installations outside a link: the synchronisation records of the local
// factors that an installation sends it (in a secondary exchange of its own)
// are kept and handed to each of the user's other identities here with the
// final acknowledgement of its next open, once; the request for the home
// server's map of a new server is answered with a map of this server's own.
// The server serves one user: every identity here is one of the user's.
//
// Serves the secondary exchanges that are none of a link's (`round`); the
// open's additions come from `forOpen`. Thread-safe.
class RefReplicaRelay {
public:
    explicit RefReplicaRelay(std::shared_ptr<RefPeerProtocolSide> side);
    RefReplicaRelay(const RefReplicaRelay&) = delete;
    RefReplicaRelay& operator=(const RefReplicaRelay&) = delete;

    std::optional<VornPeer::RoundAnswer> round(const VornPeer::Round& round);
    std::vector<PeerParameter> forOpen(const Bytes& uid);

    // As JSON: how many records each identity sent and was handed, by the
    // first bytes of its uid in hex.
    std::string stateJson() const;

private:
    struct Kept {
        Bytes from;
        std::shared_ptr<VornCoreActionRecord> record;
        std::vector<Bytes> handedTo;
    };

    std::shared_ptr<RefPeerProtocolSide> side_;
    mutable std::mutex mutex_;
    std::vector<Kept> kept_;
    std::int32_t maps_ = 0;
};

}  // namespace vorn
