#pragma once

#include <cstddef>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The algorithm names a security profile may use, as the crypto provider
// spells them. Only recognised, never stored: records keep the profile's own
// string. "SHA-224" is carried by two constants; lookups find the first.
#define VORN_CRYPTO_CODES_ROWS(X)                \
    X(CC_UNKNOWN, nullptr)                       \
    X(CC_HASH_SHA1, "SHA1")                      \
    X(CC_HASH_SHA_1, "SHA-1")                    \
    X(CC_HASH_MD5, "MD5")                        \
    X(CC_HASH_MD_5, "MD-5")                      \
    X(CC_HASH_SHA224, "SHA-224")                 \
    X(CC_HASH_SHA_224, "SHA-224")                \
    X(CC_HASH_SHA256, "SHA256")                  \
    X(CC_HASH_SHA_256, "SHA-256")                \
    X(CC_HASH_SHA384, "SHA384")                  \
    X(CC_HASH_SHA_384, "SHA-384")                \
    X(CC_HASH_SHA512, "SHA512")                  \
    X(CC_HASH_SHA_512, "SHA-512")                \
    X(CC_HMAC_SHA1, "HmacSHA1")                  \
    X(CC_HMAC_SHA256, "HmacSHA256")              \
    X(CC_HMAC_SHA384, "HmacSHA384")              \
    X(CC_HMAC_SHA512, "HmacSHA512")              \
    X(CC_SC_DES, "DES")                          \
    X(CC_SC_3DES, "DESede")                      \
    X(CC_SC_AES, "AES")                          \
    X(CC_MODE_ECB, "ECB")                        \
    X(CC_MODE_CBC, "CBC")                        \
    X(CC_MODE_GCM, "GCM")                        \
    X(CC_PADDING_PKCS5, "PKCS5Padding")          \
    X(CC_PADDING_PKCS1, "PKCS1Padding")          \
    X(CC_NO_PADDING, "NoPadding")                \
    X(CC_AC_DSA, "DSA")                          \
    X(CC_AC_RSA, "RSA")                          \
    X(CC_AC_EC, "EC")                            \
    X(CC_AC_ECDSA, "ECDSA")                      \
    X(CC_KA_DH, "DH")                            \
    X(CC_KA_ECDH, "ECDH")                        \
    X(CC_SC_TLS_PREMASTER, "TlsPremasterSecret") \
    X(CC_ECC_P_224, "secp224r1")                 \
    X(CC_ECC_B_233, "sect233r1")                 \
    X(CC_ECC_K_233, "sect233k1")                 \
    X(CC_ECC_P_256, "secp256r1")                 \
    X(CC_ECC_B_283, "sect283r1")                 \
    X(CC_ECC_K_283, "sect283k1")                 \
    X(CC_ECC_P_384, "secp384r1")                 \
    X(CC_ECC_B_409, "sect409r1")                 \
    X(CC_ECC_K_409, "sect409k1")                 \
    X(CC_ECC_P_521, "secp521r1")                 \
    X(CC_ECC_B_571, "sect571r1")                 \
    X(CC_ECC_K_571, "sect571k1")                 \
    X(CC_NONE, "none")

enum class CryptoCodesId : std::uint8_t { VORN_CRYPTO_CODES_ROWS(VORN_ENUM_ID) };

class CryptoCodes : public EnumBase<CryptoCodes, CryptoCodesId, EnumValueRow> {
public:
    using enum CryptoCodesId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();

    // The algorithm name; absent for CC_UNKNOWN.
    std::optional<std::string_view> getValue() const { return row().value; }

    // Whether a profile string names this constant's algorithm, compared as
    // create compares (only A-Z folded, nothing trimmed). An absent text or
    // CC_UNKNOWN never matches.
    bool valueEquals(std::optional<std::string_view> text) const;

    // The first constant whose name equals `name` ignoring ASCII case, else
    // CC_UNKNOWN. A compound transformation is not split here.
    static CryptoCodes create(std::optional<std::string_view> name) { return byValue(name); }
    static CryptoCodes create(std::nullptr_t) = delete;  // an absent text is std::nullopt
};

}  // namespace vorn
