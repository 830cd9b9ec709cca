#pragma once

#include "vocabulary/base/Valuable.h"

namespace vorn {

// The named elliptic curves: the value string is the curve's NIST name, the
// second string its SEC 2 name (the last curve is known by its X9.62 name). The
// names are those of the curve constants of CryptoCodes.
#define VORN_EC_GEN_PARAMETER_SPEC_ROWS(X)            \
    X(NONE, "NONE", "NONE")                           \
    X(CC_ECC_P_224, "P-224", "secp224r1")             \
    X(CC_ECC_B_233, "B-233", "sect233r1")             \
    X(CC_ECC_K_233, "K-233", "sect233k1")             \
    X(CC_ECC_P_256, "P-256", "secp256r1")             \
    X(CC_ECC_B_283, "B-283", "sect283r1")             \
    X(CC_ECC_K_283, "K-283", "sect283k1")             \
    X(CC_ECC_P_384, "P-384", "secp384r1")             \
    X(CC_ECC_P_521, "P-521", "secp521r1")             \
    X(CC_ECC_X962_P_256, "X9.62-P-256", "prime256v1")

enum class ECGenParameterSpecId : std::uint8_t { VORN_EC_GEN_PARAMETER_SPEC_ROWS(VORN_ENUM_ID) };

class ECGenParameterSpec : public ValuableSet<ECGenParameterSpec, ECGenParameterSpecId, TwoValueRow> {
public:
    using enum ECGenParameterSpecId;
    using ValuableSet::ValuableSet;

    static std::span<const TwoValueRow> table();
};

}  // namespace vorn
