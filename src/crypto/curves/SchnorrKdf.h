#pragma once

#include "crypto/curves/EcPoint.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The session key derived from the server's Schnorr signature, and the
// recomputed commitment point T_v = G·s + P·e that the check hashes.
struct SchnorrKdf {
    Bytes sessionKey;
    EcPoint tV;

    ~SchnorrKdf() { SecureBytes::wipe(sessionKey); }
};

}  // namespace vorn
