#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "PeerSetup.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// What the peer keeps of one identity it created on a client.
struct PeerIdentity {
    Bytes uid;
    Bytes clientKey;                  // the identity's public key as the client sent it
    VornCoreSecurityProfile profile;  // the agreed profile
    std::int32_t outVersion = 0;      // the generation of the init
    // The anti-copy values, newest first; the client sends all but its own newest.
    std::vector<Bytes> anticopy;
    // The plain hardware-check reference the client keeps encrypted, when it made one.
    OptBytes hwReference;
    // The software version the client keeps for the identity.
    std::int32_t swVersion = 10;
    // The replica factor's reference the client made at the init, when the
    // init's confirmation named its id; the client proves it in every use.
    std::optional<PeerFactorReference> replica;
    // The id of the replica factor a re-init revoked: from the re-init's
    // second message on, whatever became of it, the client proves only its
    // revoked form, without a value.
    std::optional<std::int32_t> revokedReplica;
    std::int32_t opens = 0;
    // The client erased it at the peer's request.
    bool erased = false;
    // The user removed this server from the identity (the client asked for its removal).
    bool removed = false;
    // The user the identity belongs to here: empty for its own, or the key of
    // the user whose replica a link made it. The factor references the
    // server keeps are the user's, shared by all of the user's identities.
    Bytes user;
    const Bytes& userKey() const { return user.empty() ? uid : user; }
};

}  // namespace vorn
