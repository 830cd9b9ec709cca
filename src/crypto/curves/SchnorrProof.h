#pragma once

#include "crypto/BigInteger.h"

namespace vorn {

// The client's Schnorr proof: challenge e (signed) and response s in [0, n-1].
struct SchnorrProof {
    BigInteger e;
    BigInteger s;
};

}  // namespace vorn
