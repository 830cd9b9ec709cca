#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "crypto/keys/AlgorithmParameterSpec.h"
#include "crypto/keys/AsymmetricKey.h"
#include "crypto/BigInteger.h"
#include "crypto/random/SecureRandomSpi.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The RSA key-pair generator: the device's key store makes the pair when the
// RSA manager reports support, software (OpenSSL) otherwise. Logs under
// "KeyPairGenerator" at debug level.
class KeyPairGeneratorSpi {
public:
    KeyPairGeneratorSpi();

    // IllegalArgumentException("key strength too small") below 12 bits; the
    // earlier parameters then stay. OpenSSL's generator draws from its own
    // source, so a given random source is not consulted.
    void initialize(std::int32_t strength, SecureRandomSpi* random = nullptr);
    // InvalidAlgorithmParameterException("parameter object not a
    // RSAKeyGenParameterSpec") for another kind of set; IllegalArgumentException
    // for an even exponent or a size below 12.
    void initialize(const AlgorithmParameterSpec& parameters, SecureRandomSpi* random = nullptr);
    // Absent when the device path fails (no fallback to software then).
    std::optional<AsymmetricKeyPair> generateKeyPair();

    std::int32_t getStrength() const noexcept { return strength_; }
    const BigInteger& getPublicExponent() const noexcept { return publicExponent_; }

    // X.509 SubjectPublicKeyInfo of a PKCS#1 RSAPublicKey of that size.
    static Bytes publicKeyRSA512(std::span<const std::uint8_t> key);
    static Bytes publicKeyRSA1024(std::span<const std::uint8_t> key);
    static Bytes publicKeyRSA2048(std::span<const std::uint8_t> key);
    // PKCS#8 PrivateKeyInfo of a PKCS#1 RSAPrivateKey (26-byte header).
    static Bytes privateKeyRSA512(std::span<const std::uint8_t> key);
    static Bytes privateKeyRSA1024(std::span<const std::uint8_t> key);
    static Bytes privateKeyRSA2048(std::span<const std::uint8_t> key);

private:
    std::optional<AsymmetricKeyPair> generateOnDevice();

    static constexpr std::int32_t CERTAINTY = 12;
    std::int32_t strength_;
    BigInteger publicExponent_;
};

}  // namespace vorn
