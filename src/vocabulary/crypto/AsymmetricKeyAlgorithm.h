#pragma once

#include "vocabulary/base/Valuable.h"

namespace vorn {

// The algorithms of asymmetric key pairs, as the crypto provider spells them;
// each name is its own string.
#define VORN_ASYMMETRIC_KEY_ALGORITHM_ROWS(X) \
    X(NONE, "NONE")                           \
    X(RSA, "RSA")                             \
    X(DSA, "DSA")                             \
    X(EC, "EC")                               \
    X(ECDSA, "ECDSA")                         \
    X(EdDSA, "EdDSA")

enum class AsymmetricKeyAlgorithmId : std::uint8_t { VORN_ASYMMETRIC_KEY_ALGORITHM_ROWS(VORN_ENUM_ID) };

class AsymmetricKeyAlgorithm : public ValuableSet<AsymmetricKeyAlgorithm, AsymmetricKeyAlgorithmId> {
public:
    using enum AsymmetricKeyAlgorithmId;
    using ValuableSet::ValuableSet;

    static std::span<const ValueRow> table();
};

}  // namespace vorn
