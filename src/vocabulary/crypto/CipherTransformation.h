#pragma once

#include "vocabulary/base/Valuable.h"

namespace vorn {

// The cipher transformations a key may be used with, as the crypto provider
// spells them. Two constants share name and string with
// SessionCipherTransformation.
#define VORN_CIPHER_TRANSFORMATION_ROWS(X)         \
    X(NONE, "NONE")                                \
    X(RSA, "RSA")                                  \
    X(RSA_NONE_NOPADDING, "RSA/NONE/NoPadding")    \
    X(RSA_ECB_PKCS1, "RSA/ECB/PKCS1PADDING")       \
    X(DESEDE, "DESede")                            \
    X(DESEDE_ECB_PKCS5, "DESede/ECB/PKCS5Padding") \
    X(AES_ECB_PKCS5, "AES/ECB/PKCS5Padding")       \
    X(DES_ECB_PKCS5, "DES/ECB/PKCS5Padding")

enum class CipherTransformationId : std::uint8_t { VORN_CIPHER_TRANSFORMATION_ROWS(VORN_ENUM_ID) };

class CipherTransformation : public ValuableSet<CipherTransformation, CipherTransformationId> {
public:
    using enum CipherTransformationId;
    using ValuableSet::ValuableSet;

    static std::span<const ValueRow> table();
};

}  // namespace vorn
