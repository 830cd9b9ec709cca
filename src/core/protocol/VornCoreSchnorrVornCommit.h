#pragma once

#include <optional>

#include "crypto/BigInteger.h"
#include "crypto/curves/EcPoint.h"

namespace vorn {

// The client's commitment of one exchange: the scalar r it keeps and T = G·r it sends.
class VornCoreSchnorrVornCommit {
public:
    const std::optional<BigInteger>& getR() const { return r_; }
    void setR(std::optional<BigInteger> r) { r_ = std::move(r); }
    const std::optional<EcPoint>& getVornCommit() const { return t_; }
    void setT(std::optional<EcPoint> t) { t_ = std::move(t); }

private:
    std::optional<BigInteger> r_;
    std::optional<EcPoint> t_;
};

}  // namespace vorn
