#pragma once

#include <optional>

#include "crypto/curves/EcPoint.h"
#include "foundation/bytes/SecretValue.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// Name scope of the Schnorr key-derivation result.
class VornCoreSchnorr {
public:
    // The session key derived from the server's signature and the recomputed point t_v.
    class KDF {
    public:
        const OptBytes& getSessionKey() const { return sessionKey_.get(); }
        // The key it held is wiped, not merely given back.
        void setSessionKey(OptBytes key) { sessionKey_ = SecretValue<OptBytes>(std::move(key)); }
        const std::optional<EcPoint>& getT_v() const { return tV_; }
        void setT_v(std::optional<EcPoint> point) { tV_ = std::move(point); }

    private:
        // Wiped when replaced, also by an assignment of the whole result.
        SecretValue<OptBytes> sessionKey_;
        std::optional<EcPoint> tV_;
    };
};

}  // namespace vorn
