#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Builders and strippers of RSA public-key DER. Malformed input gives none;
// nothing aborts.
class CryptoUtil {
public:
    CryptoUtil() = delete;

    // A PKCS#1 RSAPublicKey from the modulus (unsigned, big-endian) and the
    // exponent (65537 when none is given). None for an empty modulus, an
    // exponent of 128 bytes or more, or when the written length would differ
    // from the computed one.
    static OptBytes generateRSAPublicKeyWithModulus(std::span<const std::uint8_t> modulus,
                                                    const OptBytes& exponent = std::nullopt);
    // The PKCS#1 key inside an X.509 SubjectPublicKeyInfo of rsaEncryption.
    static OptBytes stripPublicKeyHeader(std::span<const std::uint8_t> data);
    // The PKCS#1 key of a PEM public key: the lines between the first
    // "-----BEGIN PUBLIC KEY-----" line and the next end line, decoded and
    // stripped. None without such lines or for malformed contents.
    static OptBytes publicKeyFromPem(std::string_view pem);
};

}  // namespace vorn
