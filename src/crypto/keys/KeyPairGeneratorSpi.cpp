/*
 * Produces RSA key pairs, on the device if its manager reports support and otherwise in OpenSSL.
 * The initialize overloads only check and store the size and exponent; generateKeyPair does the
 * work and tries generateOnDevice first. Device keys arrive as Base64 text, and the static helpers
 * put DER headers in front to form the encodings that CryptoAdapter decodes. A device attempt that
 * fails comes back empty, and the software path then runs. All generators share one mutex for the
 * device.
 */
#include "crypto/keys/KeyPairGeneratorSpi.h"

#include <array>
#include <mutex>

#include <openssl/bn.h>

#include "crypto/CryptoAdapter.h"
#include "crypto/errors/InvalidAlgorithmParameterException.h"
#include "crypto/keys/RSAKeyGenParameterSpec.h"
#include "foundation/text/Base64.h"
#include "foundation/log/Log.h"
#include "foundation/bytes/SecureBytes.h"
#include "platform/devices/RSAManager.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

namespace {

constexpr std::string_view TAG = "KeyPairGenerator";
constexpr std::int32_t DEFAULT_STRENGTH = 2048;
constexpr std::int64_t DEFAULT_EXPONENT = 65537;

// SubjectPublicKeyInfo headers (rsaEncryption, NULL parameters, BIT STRING)
// for the PKCS#1 public keys of 512, 1024 and 2048 bits.
constexpr std::array<std::uint8_t, 20> SPKI_512 = {0x30, 0x5c, 0x30, 0x0d, 0x06, 0x09, 0x2a, 0x86, 0x48, 0x86,
                                                   0xf7, 0x0d, 0x01, 0x01, 0x01, 0x05, 0x00, 0x03, 0x4b, 0x00};
constexpr std::array<std::uint8_t, 22> SPKI_1024 = {0x30, 0x81, 0x9f, 0x30, 0x0d, 0x06, 0x09, 0x2a,
                                                    0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01,
                                                    0x05, 0x00, 0x03, 0x81, 0x8d, 0x00};
constexpr std::array<std::uint8_t, 24> SPKI_2048 = {0x30, 0x82, 0x01, 0x22, 0x30, 0x0d, 0x06, 0x09,
                                                    0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01,
                                                    0x01, 0x05, 0x00, 0x03, 0x82, 0x01, 0x0f, 0x00};

// The DER lengths inside a header are constants, so each header fits key encodings of one length
// only.
Bytes withHeader(std::span<const std::uint8_t> header, std::span<const std::uint8_t> key) {
    Bytes out(header.begin(), header.end());
    out.insert(out.end(), key.begin(), key.end());
    return out;
}

// PrivateKeyInfo { version 0, rsaEncryption/NULL, OCTET STRING key }. Both
// lengths follow from the key's actual length (two-byte DER lengths).
Bytes pkcs8(std::span<const std::uint8_t> key) {
    // The 22 bytes are the version (3), the algorithm identifier (15) and the octet string's own
    // tag and length (4).
    const std::size_t outer = key.size() + 22;
    const std::size_t inner = key.size();
    // Two length bytes hold at most 65535, so the longest key is 65513 bytes; inner is smaller
    // than outer and needs no check.
    if (outer > 0xFFFF) {
        throw IllegalArgumentException(std::string("key too long"));
    }
    // A 1190-byte key gives outer 1212, written as 04 BC, and inner 1190, written as 04 A6.
    Bytes out = {0x30, 0x82, static_cast<std::uint8_t>(outer >> 8), static_cast<std::uint8_t>(outer),
                 0x02, 0x01, 0x00,
                 0x30, 0x0d, 0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01, 0x05, 0x00,
                 0x04, 0x82, static_cast<std::uint8_t>(inner >> 8), static_cast<std::uint8_t>(inner)};
    out.insert(out.end(), key.begin(), key.end());
    return out;
}

// The device keeps one current pair: creation and the two reads form one sequence.
std::mutex& deviceMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// A generator works without initialize and then uses 2048 bits and exponent 65537.
KeyPairGeneratorSpi::KeyPairGeneratorSpi() : strength_(DEFAULT_STRENGTH), publicExponent_(DEFAULT_EXPONENT) {}

void KeyPairGeneratorSpi::initialize(std::int32_t strength, SecureRandomSpi* /*random*/) {
    Log::d(TAG, "initialize, strength = " + std::to_string(strength));
    if (strength < CERTAINTY) {
        throw IllegalArgumentException(std::string("key strength too small"));
    }
    strength_ = strength;
    // Reset as well, so an exponent from an earlier parameter set does not carry over.
    publicExponent_ = BigInteger(DEFAULT_EXPONENT);
    Log::d(TAG, "... done for RSA");
}

void KeyPairGeneratorSpi::initialize(const AlgorithmParameterSpec& parameters, SecureRandomSpi* /*random*/) {
    const auto* rsa = dynamic_cast<const RSAKeyGenParameterSpec*>(&parameters);
    if (rsa == nullptr) {
        throw InvalidAlgorithmParameterException(std::string("parameter object not a RSAKeyGenParameterSpec"));
    }
    if (rsa->getKeysize() < 12) {
        throw IllegalArgumentException(std::string("key strength too small"));
    }
    // An even exponent shares the factor 2 with (p-1)(q-1), so no matching private exponent would
    // exist.
    if (!BN_is_odd(rsa->getPublicExponent().get())) {
        throw IllegalArgumentException(std::string("public exponent cannot be even"));
    }
    // Assigned only after the checks pass, so a refused set leaves the earlier size and exponent
    // in place.
    strength_ = rsa->getKeysize();
    publicExponent_ = rsa->getPublicExponent();
}

std::optional<AsymmetricKeyPair> KeyPairGeneratorSpi::generateKeyPair() {
    Log::d(TAG, "generateKeyPair");
    std::optional<AsymmetricKeyPair> result;
    if (RSAManager::get()->isSupported()) {
        result = generateOnDevice();
    }
    if (!result) {  // no device store, or it made no usable pair
        const BN_ULONG e = BN_get_word(publicExponent_.get());
        // Ownership moves to a shared pointer that frees the key once the last holder is gone;
        // both halves refer to this one key.
        std::shared_ptr<EVP_PKEY> key(CryptoAdapter::generateRsaKey(strength_, e).release(), EVP_PKEY_free);
        result = AsymmetricKeyPair{AsymmetricKey(key), AsymmetricKey(key)};
    }
    Log::d(TAG, "... done");
    return result;
}

// Exceptions thrown in the body lead to the handler at the end, which logs the reason and returns
// empty so that generateKeyPair can go on in software.
std::optional<AsymmetricKeyPair> KeyPairGeneratorSpi::generateOnDevice() {
    try {
        const std::int32_t n = strength_;
        std::optional<std::string> privateText;
        std::optional<std::string> publicText;
        {
            // Without the lock another generator could replace the pair between the two reads, and
            // the halves would not match. Decoding uses local copies and runs unlocked.
            std::lock_guard lock(deviceMutex());
            std::shared_ptr<RSAManager> manager = RSAManager::get();
            if (!manager->generateKeyPair(n)) {
                throw IllegalArgumentException(std::string("device made no key pair"));
            }
            privateText = manager->getPrivateKey();
            publicText = manager->getPublicKey();
        }
        if (!privateText || !publicText) {
            throw IllegalArgumentException(std::string("key text not available"));
        }
        SecureBytes privateBytes(Base64::decode(*privateText));
        // The text is a second copy of the private key, so it is cleared once decoded.
        SecureBytes::wipe(*privateText);
        const Bytes publicBytes = Base64::decode(*publicText);
        Bytes publicEncoding;
        Bytes privateEncoding;
        // The size matters for the public header; the private helpers all call pkcs8, which
        // computes its lengths from the key.
        if (n == 2048) {
            publicEncoding = publicKeyRSA2048(publicBytes);
            privateEncoding = privateKeyRSA2048(privateBytes.view());
        } else if (n == 512) {
            publicEncoding = publicKeyRSA512(publicBytes);
            privateEncoding = privateKeyRSA512(privateBytes.view());
        } else {
            publicEncoding = publicKeyRSA1024(publicBytes);
            privateEncoding = privateKeyRSA1024(privateBytes.view());
        }
        SecureBytes privateDer(std::move(privateEncoding));
        // Unlike in the software path, the two halves are separate OpenSSL keys here.
        std::shared_ptr<EVP_PKEY> publicKey(CryptoAdapter::decodePublicKey(publicEncoding, "RSA").release(),
                                            EVP_PKEY_free);
        std::shared_ptr<EVP_PKEY> privateKey(CryptoAdapter::decodePrivateKey(privateDer.view(), "RSA").release(),
                                             EVP_PKEY_free);
        return AsymmetricKeyPair{AsymmetricKey(publicKey), AsymmetricKey(privateKey)};
    } catch (const std::exception& e) {
        Log::d(TAG, std::string("device key pair not usable: ") + e.what());
        return std::nullopt;
    }
}

Bytes KeyPairGeneratorSpi::publicKeyRSA512(std::span<const std::uint8_t> key) {
    return withHeader(SPKI_512, key);
}

Bytes KeyPairGeneratorSpi::publicKeyRSA1024(std::span<const std::uint8_t> key) {
    return withHeader(SPKI_1024, key);
}

Bytes KeyPairGeneratorSpi::publicKeyRSA2048(std::span<const std::uint8_t> key) {
    return withHeader(SPKI_2048, key);
}

Bytes KeyPairGeneratorSpi::privateKeyRSA512(std::span<const std::uint8_t> key) {
    return pkcs8(key);
}

Bytes KeyPairGeneratorSpi::privateKeyRSA1024(std::span<const std::uint8_t> key) {
    return pkcs8(key);
}

Bytes KeyPairGeneratorSpi::privateKeyRSA2048(std::span<const std::uint8_t> key) {
    return pkcs8(key);
}

}  // namespace vorn
