#pragma once

#include "vocabulary/base/Valuable.h"

namespace vorn {

// The cipher transformations of session keys, as the crypto provider spells
// them. Two constants share name and string with CipherTransformation.
#define VORN_SESSION_CIPHER_TRANSFORMATION_ROWS(X) \
    X(NONE, "NONE")                                \
    X(AES_CBC_PKCS5, "AES/CBC/PKCS5Padding")       \
    X(AES_ECB_PKCS5, "AES/ECB/PKCS5Padding")       \
    X(AES_GCM_NOPADDING, "AES/GCM/NoPadding")      \
    X(DESEDE, "DESede")                            \
    X(DESEDE_CBC_PKCS5, "DESede/CBC/PKCS5Padding") \
    X(DES_CBC_PKCS5, "DES/CBC/PKCS5Padding")

enum class SessionCipherTransformationId : std::uint8_t { VORN_SESSION_CIPHER_TRANSFORMATION_ROWS(VORN_ENUM_ID) };

class SessionCipherTransformation : public ValuableSet<SessionCipherTransformation, SessionCipherTransformationId> {
public:
    using enum SessionCipherTransformationId;
    using ValuableSet::ValuableSet;

    static std::span<const ValueRow> table();
};

}  // namespace vorn
