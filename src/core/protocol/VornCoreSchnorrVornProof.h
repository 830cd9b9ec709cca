#pragma once

#include <optional>

#include "crypto/BigInteger.h"

namespace vorn {

// The client's Schnorr proof; only the response is sent.
class VornCoreSchnorrVornProof {
public:
    void setE(std::optional<BigInteger> e) { e_ = std::move(e); }
    const std::optional<BigInteger>& getS() const { return s_; }
    void setS(std::optional<BigInteger> s) { s_ = std::move(s); }

private:
    std::optional<BigInteger> e_;
    std::optional<BigInteger> s_;
};

}  // namespace vorn
