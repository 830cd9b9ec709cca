#pragma once

#include "vocabulary/base/Valuable.h"

namespace vorn {

// The signature algorithms, as the crypto provider spells them; the HMAC one
// shares its name with HmacAlgorithm.
#define VORN_SIGNATURE_ALGORITHM_ROWS(X)    \
    X(NONE, "NONE")                         \
    X(SHA1_WITH_RSA, "SHA1withRSA")         \
    X(SHA256_WITH_RSA, "SHA256withRSA")     \
    X(SHA384_WITH_RSA, "SHA384withRSA")     \
    X(SHA512_WITH_RSA, "SHA512withRSA")     \
    X(SHA1_WITH_ECDSA, "SHA1withECDSA")     \
    X(SHA256_WITH_ECDSA, "SHA256withECDSA") \
    X(SHA384_WITH_ECDSA, "SHA384withECDSA") \
    X(HMAC_SHA256, "HmacSHA256")            \
    X(SHA512_WITH_ECDSA, "SHA512withECDSA") \
    X(SHA1_WITH_DSA, "SHA1withDSA")         \
    X(SHA256_WITH_DSA, "SHA256withDSA")

enum class SignatureAlgorithmId : std::uint8_t { VORN_SIGNATURE_ALGORITHM_ROWS(VORN_ENUM_ID) };

class SignatureAlgorithm : public ValuableSet<SignatureAlgorithm, SignatureAlgorithmId> {
public:
    using enum SignatureAlgorithmId;
    using ValuableSet::ValuableSet;

    static std::span<const ValueRow> table();
};

}  // namespace vorn
