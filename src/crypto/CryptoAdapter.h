#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <openssl/evp.h>

#include "crypto/OsslHandles.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The one place that turns the algorithm names security profiles carry
// ("SHA-256", "HmacSHA256", "AES/CBC/PKCS5Padding", "SHA256withRSA",
// "secp256r1", ...) into OpenSSL 3 calls, and OpenSSL's failures into the
// crypto layer's exceptions. Fetched algorithm objects are cached for the
// process; every call still builds its own context. Names compare ignoring
// ASCII case.
class CryptoAdapter {
public:
    // Loads the "default" and "legacy" providers once (single DES lives only
    // in legacy). Every entry point calls it.
    static void loadProviders();

    // Digests: NoSuchAlgorithmException for a name without an engine.
    static const EVP_MD* digest(std::string_view name);
    static bool hasDigest(std::string_view name);
    static Bytes digestOf(std::string_view name, std::span<const std::uint8_t> first,
                          std::span<const std::uint8_t> second = {});
    // The digest of the texts one after another.
    static Bytes digestOfParts(std::string_view name, std::span<const std::string_view> parts);

    // HMAC by its "Hmac<digest>" name.
    static const EVP_MD* hmacDigest(std::string_view macName);
    static Bytes hmac(std::string_view macName, std::span<const std::uint8_t> key,
                      std::span<const std::uint8_t> data);
    // The same MAC into a caller's buffer of EVP_MAX_MD_SIZE bytes (a derived
    // key stays off the heap); returns its length.
    static std::size_t hmacInto(std::string_view macName, std::span<const std::uint8_t> key,
                                std::span<const std::uint8_t> data, std::span<std::uint8_t, EVP_MAX_MD_SIZE> out);

private:
    static const EVP_MD* findHmacDigest(std::string_view macName);

public:

    // A symmetric transformation "alg[/mode[/padding]]"; mode and padding
    // default to ECB and PKCS5Padding. NoSuchAlgorithmException when OpenSSL
    // has no cipher for it.
    struct Transformation {
        std::string algorithm;  // "AES", "DESede", "DES" (canonical spelling)
        std::string mode;       // "ECB", "CBC", "GCM"
        bool padding = true;
    };
    static Transformation parseTransformation(std::string_view transformation);
    // The OpenSSL cipher for a transformation and key length; InvalidKeyException
    // when the key length does not suit the algorithm.
    static const EVP_CIPHER* cipher(const Transformation& t, std::size_t keyLength);
    static std::size_t ivLength(const Transformation& t);
    // One-step encryption or decryption. GCM takes a 16-byte IV and appends
    // (or checks and strips) the 16-byte tag. CryptoOperationException for
    // bad padding, bad length or a failed tag.
    static Bytes symmetric(bool encrypt, std::string_view transformation, std::span<const std::uint8_t> key,
                           std::optional<std::span<const std::uint8_t>> iv, std::span<const std::uint8_t> data);

    // Keys. `algorithm` is the key-factory name ("RSA", "EC", "ECDSA",
    // "ECDH", "DH"); InvalidKeySpecException for bytes that are no key of it.
    // A key used once (a peer's fresh agreement key) is decoded with
    // `keep` false, so that it does not push out the keys that repeat.
    static EvpPkey decodePublicKey(std::span<const std::uint8_t> x509, std::string_view algorithm, bool keep = true);
    // Decoded keys are kept for later calls with the same encoding (decoding
    // costs more than a signature); the owner of a private key forgets it when
    // it wipes the encoding.
    static EvpPkey decodePrivateKey(std::span<const std::uint8_t> pkcs8, std::string_view algorithm);
    static void forgetPrivateKey(std::span<const std::uint8_t> pkcs8);
    // EC public keys built from a point's encoding on a curve, kept like
    // decoded public keys: by curve and encoding as given (bounded).
    static EvpPkey findPointKey(std::string_view curve, std::span<const std::uint8_t> point);
    static void keepPointKey(std::string_view curve, std::span<const std::uint8_t> point, EVP_PKEY* key);
    static Bytes encodePublicKey(EVP_PKEY* key);
    static Bytes encodePrivateKey(EVP_PKEY* key);
    static EvpPkey generateEcKey(std::string_view curveName);
    static EvpPkey generateRsaKey(int bits, std::uint64_t publicExponent);

    // "RSA/ECB/PKCS1Padding" and friends over a public (encrypt) or private
    // (decrypt) key.
    static Bytes rsaCipher(bool encrypt, std::string_view transformation, EVP_PKEY* key,
                           std::span<const std::uint8_t> data);

    // "<digest>with<RSA|ECDSA|DSA>" signatures (ECDSA in DER, as peers send it).
    struct SignatureName {
        std::string digest;
        int keyType = 0;  // EVP_PKEY_RSA, EVP_PKEY_EC, EVP_PKEY_DSA
    };
    static SignatureName parseSignature(std::string_view name);
    static Bytes sign(std::string_view signatureAlgorithm, EVP_PKEY* key, std::span<const std::uint8_t> data);
    static bool verify(std::string_view signatureAlgorithm, EVP_PKEY* key, std::span<const std::uint8_t> data,
                       std::span<const std::uint8_t> signature);

    // Key agreement: the raw shared secret (EC: the x coordinate at field
    // length; DH: padded to the modulus length when `pad`).
    static Bytes derive(EVP_PKEY* own, EVP_PKEY* peer, bool pad);

    // The OpenSSL name of a named curve ("secp256r1" is "prime256v1"); empty
    // when OpenSSL does not know it.
    static std::string curveName(std::string_view name);

    // The pending OpenSSL error texts, and the queue cleared.
    static std::string takeErrors();
};

}  // namespace vorn
