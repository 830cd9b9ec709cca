#pragma once

#include "vocabulary/base/Valuable.h"

namespace vorn {

// The digest algorithms, as the crypto provider spells them. NONE is the empty
// text, and SHA-256 is written "SHA256", without the hyphen of its neighbours.
#define VORN_HASH_ALGORITHM_ROWS(X) \
    X(NONE, "")                     \
    X(MD5, "MD5")                   \
    X(SHA_1, "SHA-1")               \
    X(SHA_256, "SHA256")            \
    X(SHA_224, "SHA-224")           \
    X(SHA_384, "SHA-384")           \
    X(SHA_512, "SHA-512")

enum class HashAlgorithmId : std::uint8_t { VORN_HASH_ALGORITHM_ROWS(VORN_ENUM_ID) };

class HashAlgorithm : public ValuableSet<HashAlgorithm, HashAlgorithmId> {
public:
    using enum HashAlgorithmId;
    using ValuableSet::ValuableSet;

    static std::span<const ValueRow> table();
};

}  // namespace vorn
