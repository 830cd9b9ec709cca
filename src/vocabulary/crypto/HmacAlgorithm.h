#pragma once

#include "vocabulary/base/Valuable.h"

namespace vorn {

// The HMAC algorithms, as the crypto provider spells them. There is no NONE.
#define VORN_HMAC_ALGORITHM_ROWS(X) \
    X(HMAC_SHA1, "HmacSHA1")        \
    X(HMAC_SHA256, "HmacSHA256")    \
    X(HMAC_SHA384, "HmacSHA384")    \
    X(HMAC_SHA512, "HmacSHA512")

enum class HmacAlgorithmId : std::uint8_t { VORN_HMAC_ALGORITHM_ROWS(VORN_ENUM_ID) };

class HmacAlgorithm : public ValuableSet<HmacAlgorithm, HmacAlgorithmId> {
public:
    using enum HmacAlgorithmId;
    using ValuableSet::ValuableSet;

    static std::span<const ValueRow> table();
};

}  // namespace vorn
