#pragma once

#include <optional>

#include "crypto/BigInteger.h"
#include "crypto/curves/EcPoint.h"

namespace vorn {

// A Schnorr key pair of an identity: the private scalar and the public point G·sk.
class VornCoreSchnorrKeyPair {
public:
    const std::optional<BigInteger>& getSk() const { return sk_; }
    void setSk(std::optional<BigInteger> sk) { sk_ = std::move(sk); }
    const std::optional<EcPoint>& getPk() const { return pk_; }
    void setPk(std::optional<EcPoint> pk) { pk_ = std::move(pk); }

private:
    std::optional<BigInteger> sk_;
    std::optional<EcPoint> pk_;
};

}  // namespace vorn
