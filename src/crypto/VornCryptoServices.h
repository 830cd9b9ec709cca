#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/keys/AsymmetricKey.h"
#include "crypto/BigInteger.h"
#include "crypto/keys/CryptoProfile.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/curves/EcPoint.h"
#include "crypto/keys/KeyAgreement.h"
#include "crypto/random/RandomProvider.h"
#include "crypto/curves/SchnorrCommit.h"
#include "crypto/curves/SchnorrKdf.h"
#include "crypto/curves/SchnorrKeyPair.h"
#include "crypto/curves/SchnorrProof.h"
#include "crypto/keys/SecretKey.h"
#include "crypto/random/SecureRandomSpi.h"
#include "crypto/keys/VornEncodedKeyPair.h"
#include "vocabulary/protocol/APTypeName.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

// The single door to cryptography: random bytes and identifiers, digests and
// HMAC, check digits, symmetric protection under HMAC-derived keys and IVs,
// asymmetric keys, key agreement and signatures, the elliptic-curve Schnorr
// operations and the capability checks. Static functions only.
//
// Errors: UnsupportedOperationException("VORN Core - unsupported feature ")
// for an unhandled algorithm or a missing secret; VornSecondarySecurityException
// with "VORN Core - cryptographic error " for a failed encryption and
// "CRYPTO_ERR" for a failed decryption; the crypto layer's own exceptions
// (NoSuchAlgorithmException, InvalidKeySpecException, ...) otherwise.
class VornCryptoServices {
public:
    VornCryptoServices() = delete;

    // --- random numbers, identifiers, digests, check digits

    static void setRandomProvider(std::shared_ptr<const RandomProvider> provider);
    static std::shared_ptr<const RandomProvider> getRandomProvider();
    // A new "SHA1PRNG" generator: from the installed provider, else the
    // operating system's generator.
    static std::unique_ptr<SecureRandomSpi> newSecureRandom();

    // The SKIP 1024-bit Diffie-Hellman group.
    static const Bytes& getDhModulusBytes();
    static const BigInteger& getDhModulus();
    static const BigInteger& getDhGenerator();
    static const std::array<std::int64_t, 11>& getPowersOfTen();

    static Bytes generateRandom(std::int32_t count);
    // A number uniform in [0, n) from the installed provider: 64-bit draws,
    // the few that would favour small results drawn again. n = 0 throws
    // IllegalArgumentException.
    static std::uint64_t uniformBelow(std::uint64_t n);
    static std::string generateUUID();
    static std::string digits(std::int64_t value, std::int32_t count);
    static Bytes newFileDigest(std::string_view algorithm, std::span<const std::uint8_t> first,
                               const OptBytes& second);
    // The file digest of texts one after another, as of their joined text.
    static Bytes newFileDigest(std::string_view algorithm, std::span<const std::string_view> parts);
    static OptBytes doDigest(const OptBytes& data, std::string_view algorithm);
    // An absent key throws IllegalArgumentException("Missing argument").
    static Bytes doHmac(const OptBytes& key, std::span<const std::uint8_t> data, std::string_view algorithm);
    static std::int32_t calcChecksum(std::int64_t number, std::int32_t count);
    static bool contains(std::string_view text, std::string_view part);
    // Constant-time equality of two MACs or digests; false when either is absent.
    static bool isMacEqual(const OptBytes& a, const OptBytes& b);

    // --- symmetric ciphers and derived keys

    static OptBytes symmetricEncrypt(const OptBytes& data, const SecretKey& key, std::string_view transformation,
                                     const OptBytes& iv);
    static Bytes symmetricDecrypt(const OptBytes& data, const SecretKey& key, std::string_view transformation,
                                  const OptBytes& iv);
    static bool isInicialzationVector(std::string_view transformation);
    static std::int32_t getInitVectorLenght(std::string_view keyAlgorithm);
    static std::string getKeyAlgoritm(std::string_view transformation);
    static std::int32_t getSymetricKeyLenght(std::string_view keyAlgorithm, std::int32_t keyBits);
    static std::vector<std::string> split(std::string_view text, std::string_view delimiters);

    static Bytes hmacSecondaryKey(const OptBytes& secret, std::string_view label, std::string_view hmacAlgorithm,
                                  std::string_view coding);
    static Bytes hmacSecondaryInitVector(const OptBytes& secret, std::string_view label, std::int32_t counter,
                                         std::string_view hmacAlgorithm, std::string_view coding);
    static Bytes hmacSecondaryInitVector(const OptBytes& secret, std::string_view label,
                                         const std::optional<std::u16string>& extra, std::int64_t counter,
                                         std::string_view hmacAlgorithm, std::string_view coding);

    static Bytes doUkpSessionSignature(std::span<const std::uint8_t> data, const OptBytes& sessionSecret,
                                       std::string_view hmacAlgorithm, std::string_view coding);
    static OptBytes doUkpSessionEncryptMessage(const OptBytes& data, const OptBytes& sessionSecret,
                                               std::string_view hmacAlgorithm, std::string_view transformation,
                                               std::int32_t keyBits, std::int32_t counter, std::string_view coding);
    static Bytes doUkpSessionDecryptMessage(const OptBytes& data, const OptBytes& sessionSecret,
                                            std::string_view hmacAlgorithm, std::string_view transformation,
                                            std::int32_t keyBits, std::int32_t counter, std::string_view coding);
    // Local protection derives one IV per secret, so a GCM transformation is
    // refused here (a repeated GCM nonce would expose key stream and tag key).
    static OptBytes doLocalEncrypt(const OptBytes& data, const OptBytes& secret, std::string_view hmacAlgorithm,
                                   std::string_view transformation, std::int32_t keyBits, std::string_view coding,
                                   const OptBytes& ivSecret);
    static Bytes doLocalDecrypt(const OptBytes& data, const OptBytes& secret, std::string_view hmacAlgorithm,
                                std::string_view transformation, std::int32_t keyBits, std::string_view coding,
                                const OptBytes& ivSecret);
    static OptBytes doLfSyncEncrypt(const OptBytes& data, const OptBytes& secret, std::string_view hmacAlgorithm,
                                    std::string_view transformation, std::int32_t keyBits,
                                    const std::optional<std::u16string>& extra, std::int64_t counter,
                                    std::string_view coding);
    static Bytes doLfSyncDecrypt(const OptBytes& data, const OptBytes& secret, std::string_view hmacAlgorithm,
                                 std::string_view transformation, std::int32_t keyBits,
                                 const std::optional<std::u16string>& extra, std::int64_t counter,
                                 std::string_view coding);

    // --- asymmetric keys, key agreement, signatures

    static AsymmetricKeyPair generateAsymmetricKeyPair(const CryptoProfile& profile);
    static VornEncodedKeyPair generateEncodedAsymmetricKeyPair(const CryptoProfile& profile);
    static AsymmetricKey decodePubKey(const OptBytes& encoded, std::string_view algorithm);
    // Drops what was kept of a decoded private key; called before its encoding is wiped.
    static void forgetPrivateKey(const OptBytes& encoded);
    // Without a key the value is not sent in the clear: an absent key is the
    // cryptographic error, unless the transformation is "none" (or empty).
    static OptBytes doAsymmetricMessageEncrypt(const OptBytes& data, const OptBytes& encodedPublicKey,
                                              std::string_view keyAlgorithm, std::string_view transformation);
    static OptBytes doAsymmetricMessageDecrypt(const OptBytes& data, const OptBytes& encodedPrivateKey,
                                              std::string_view keyAlgorithm, std::string_view transformation);
    static OptBytes doAsymmetricMessageDecrypt(const OptBytes& data, const AsymmetricKey& key,
                                              std::string_view transformation);

    // A fresh key of the fixed Diffie-Hellman group (the server's side of the first exchange).
    static AsymmetricKey generateDhKey();
    // The first side's key pair of a key agreement, its public key to send.
    static KeyAgreementStart startKeyAgreement(const CryptoProfile& profile);
    // The answering side: its own key and the secret agreed with the peer's key.
    static KeyAgreementReply answerKeyAgreement(std::span<const std::uint8_t> peerPublicKey,
                                                          const CryptoProfile& profile);
    // The first side: the secret agreed with the key the peer answered with.
    static Bytes finishKeyAgreement(std::span<const std::uint8_t> peerPublicKey,
                                           const KeyAgreement& keyAgreement, std::string_view keyAgreementName);

    static OptBytes asymmetricSignMessage(std::span<const std::uint8_t> data, const OptBytes& privateKey,
                                          std::string_view keyAlgorithm, std::string_view signatureAlgorithm,
                                          APTypeName verificationMethod, std::string_view curveName);
    static AsymmetricKey getPrivateKeyFromECBigIntAndCurve(const BigInteger& scalar, std::string_view curveName);
    static bool isMessageAsymmetricSignatureEqual(const OptBytes& data, const OptBytes& signature,
                                                  const OptBytes& publicKey, std::string_view keyAlgorithm,
                                                  std::string_view signatureAlgorithm,
                                                  APTypeName verificationMethod, std::string_view curveName);
    static AsymmetricKey getEcdsaPublicKeyFromBytes(std::span<const std::uint8_t> point, std::string_view curveName);
    static EcPoint decodeECPoint(std::span<const std::uint8_t> point, std::string_view curveName);

    // --- elliptic-curve Schnorr

    static std::optional<EcCurve> getEcSpec(std::string_view curveName);
    // NoSuchAlgorithmException for a name without an engine.
    static const EVP_MD* getDigest(std::string_view digestName);
    // Uniform in [1, n-1].
    static BigInteger genRandomInQ(const EcCurve& curve);
    static SchnorrKeyPair genKeyPair(std::string_view curveName);
    static SchnorrCommit genVornCommit(std::string_view curveName);
    static SchnorrKdf schnorrSig_KDF(std::span<const std::uint8_t> eBytes, std::span<const std::uint8_t> sBytes,
                                     const BigInteger& r, std::span<const std::uint8_t> providerKey,
                                     std::string_view curveName, std::string_view digestName, std::int32_t keyBits);
    static bool schnorrSigVerify(const OptBytes& eBytes, const EcPoint& t, std::span<const std::uint8_t> message,
                                 std::string_view digestName);
    static SchnorrProof schnorrVornProof(std::span<const std::uint8_t> message, const BigInteger& r,
                                         std::span<const std::uint8_t> privateKey, std::string_view curveName,
                                         std::string_view digestName);

    // --- capability checks ("none", absent and empty mean: not asked for)

    static bool isHashSupported(const std::optional<std::string>& name);
    static bool isACryptSupported(const std::optional<std::string>& algorithm, std::int32_t keySize,
                                  const std::optional<std::string>& curveName);
    static bool isSCryptSupported(const std::optional<std::string>& transformation, std::int32_t keyLength);
    static bool isUKPCryptSupported(const std::optional<std::string>& transformation);
    static bool isHmacSupported(const std::optional<std::string>& name);
    static bool isKeyAgreementSupported(const std::optional<std::string>& name);
    static bool isSignatureSupported(const std::optional<std::string>& name);

private:
    static Installed<const RandomProvider> randomProvider_;
};

}  // namespace vorn
