#pragma once

#include <span>
#include <string>

#include "crypto/keys/AsymmetricKey.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// A key-agreement engine initialised with the own private key, kept between
// the first and the last step of the exchange.
class KeyAgreement {
public:
    KeyAgreement(std::string algorithm, AsymmetricKey privateKey)
        : algorithm_(std::move(algorithm)), privateKey_(std::move(privateKey)) {}
    const std::string& getAlgorithm() const noexcept { return algorithm_; }
    // The last phase with the peer's X.509 public key: the agreed secret.
    Bytes doFinal(std::span<const std::uint8_t> peerPublicKey, bool pad) const;

private:
    std::string algorithm_;
    AsymmetricKey privateKey_;
};

// The initiator's first step: the initialised engine and the own X.509
// public key.
struct KeyAgreementStart {
    std::shared_ptr<KeyAgreement> keyAgreement;
    Bytes publicKey;
};

// The responder's step: the agreed secret and the own X.509 public key.
struct KeyAgreementReply {
    Bytes secret;
    Bytes publicKey;
};

}  // namespace vorn
