#pragma once

#include "crypto/BigInteger.h"
#include "crypto/curves/EcPoint.h"

namespace vorn {

// A Schnorr key pair on a named curve: sk and pk = G·sk.
struct SchnorrKeyPair {
    BigInteger privateKey;
    EcPoint publicKey;
};

}  // namespace vorn
