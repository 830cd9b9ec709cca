#pragma once

#include <string>
#include <string_view>

#include "crypto/keys/AsymmetricKey.h"
#include "crypto/BigInteger.h"
#include "vocabulary/protocol/APTypeName.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The peer's fixed provider key of one protocol variant: RSA for the first,
// an EC key pair for the second, an EC scalar with its point for the third
// (which signs its final acknowledgements with the same key as ECDSA).
class PeerProviderKey {
public:
    static PeerProviderKey forVariant(APTypeName variant, std::string_view curve);

    // The public key in the form identity records keep it: X.509 for the
    // first two variants, the uncompressed point for the third.
    const Bytes& publicKey() const { return publicKey_; }
    Bytes sign(const Bytes& data, std::string_view signatureAlgorithm) const;
    // What a client enciphered for the first variant's key.
    Bytes decrypt(const Bytes& data, std::string_view transformation) const;
    // The third variant's private scalar.
    const BigInteger& scalar() const { return scalar_; }

private:
    AsymmetricKey privateKey_;
    Bytes publicKey_;
    BigInteger scalar_;
};

}  // namespace vorn
