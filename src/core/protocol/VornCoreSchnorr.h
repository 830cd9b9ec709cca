#pragma once

#include <optional>

#include "crypto/curves/EcPoint.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// Name scope of the Schnorr key-derivation result.
class VornCoreSchnorr {
public:
    // The session key derived from the server's signature and the recomputed point t_v.
    class KDF {
    public:
        KDF() = default;
        KDF(const KDF&) = default;
        KDF& operator=(const KDF&) = default;
        ~KDF() {
            if (sessionKey_) {
                SecureBytes::wipe(*sessionKey_);
            }
        }

        const OptBytes& getSessionKey() const { return sessionKey_; }
        void setSessionKey(OptBytes key) { sessionKey_ = std::move(key); }
        const std::optional<EcPoint>& getT_v() const { return tV_; }
        void setT_v(std::optional<EcPoint> point) { tV_ = std::move(point); }

    private:
        OptBytes sessionKey_;
        std::optional<EcPoint> tV_;
    };
};

}  // namespace vorn
