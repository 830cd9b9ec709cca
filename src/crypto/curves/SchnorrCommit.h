#pragma once

#include "crypto/BigInteger.h"
#include "crypto/curves/EcPoint.h"

namespace vorn {

// The client's commitment of one protocol step: the secret r and T = G·r.
struct SchnorrCommit {
    BigInteger r;
    EcPoint t;
};

}  // namespace vorn
