#pragma once

#include "vocabulary/base/Valuable.h"

namespace vorn {

// The key-agreement algorithms, as the crypto provider spells them.
#define VORN_KEY_AGREEMENT_ALGORITHM_ROWS(X) \
    X(NONE, "NONE")                          \
    X(DIFFIE_HELLMAN, "DH")                  \
    X(EC_DIFFIE_HELLMAN, "ECDH")             \
    X(EC_DIFFIE_HELLMAN_COFACTOR, "ECDHC")   \
    X(EC_MQV, "ECMQV")                       \
    X(CURVE_25519, "X25519")                 \
    X(CURVE_448, "X448")

enum class KeyAgreementAlgorithmId : std::uint8_t { VORN_KEY_AGREEMENT_ALGORITHM_ROWS(VORN_ENUM_ID) };

class KeyAgreementAlgorithm : public ValuableSet<KeyAgreementAlgorithm, KeyAgreementAlgorithmId> {
public:
    using enum KeyAgreementAlgorithmId;
    using ValuableSet::ValuableSet;

    static std::span<const ValueRow> table();
};

}  // namespace vorn
