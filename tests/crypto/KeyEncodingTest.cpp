/*
 * Checks how CryptoAdapter encodes and decodes keys: public keys must match OpenSSL's own encoder
 * byte for byte and read back equal, while damaged or wrong-algorithm input must throw. The last
 * test follows a decoded private key that is kept under its encoding until forgetPrivateKey drops
 * it.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

#include "crypto/CryptoAdapter.h"
#include "crypto/errors/InvalidKeySpecException.h"
#include "crypto/OsslHandles.h"

namespace vorn {
namespace {

Bytes generalEncoding(EVP_PKEY* key) {
    // Starting from a null pointer makes i2d_PUBKEY allocate the buffer itself, so the bytes are
    // copied out before OPENSSL_free releases it.
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    Bytes out(der, der + length);
    OPENSSL_free(der);
    return out;
}

// Keys on named curves take a shorter way in and out; what goes over the wire
// must not change, nor what is refused.
TEST(KeyEncodingTest, NamedCurveKeysEncodeAsTheGeneralEncoderDoesAndReadBack) {
    for (const std::string curve : {"secp256r1", "secp384r1", "secp521r1"}) {
        SCOPED_TRACE(curve);
        EvpPkey key = CryptoAdapter::generateEcKey(curve);
        const Bytes encoded = CryptoAdapter::encodePublicKey(key.get());
        EXPECT_EQ(encoded, generalEncoding(key.get()));
        EvpPkey back = CryptoAdapter::decodePublicKey(encoded, "EC");
        EXPECT_EQ(EVP_PKEY_eq(key.get(), back.get()), 1);
    }
    // An RSA key has no named curve, so this covers the encoder's other way.
    EvpPkey rsa = CryptoAdapter::generateRsaKey(1024, 65537);
    EXPECT_EQ(CryptoAdapter::encodePublicKey(rsa.get()), generalEncoding(rsa.get()));
}

TEST(KeyEncodingTest, DamagedOrForeignEncodingsAreStillRefused) {
    EvpPkey key = CryptoAdapter::generateEcKey("secp256r1");
    const Bytes good = CryptoAdapter::encodePublicKey(key.get());
    Bytes offCurve = good;
    offCurve.back() ^= 0x01;  // the point leaves the curve
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes cut(good.begin(), good.end() - 1);
    for (const Bytes& bad : {offCurve, trailing, cut}) {
        EXPECT_THROW(CryptoAdapter::decodePublicKey(bad, "EC"), InvalidKeySpecException);
    }
    EvpPkey rsa = CryptoAdapter::generateRsaKey(1024, 65537);
    // The encoding itself is valid; it is refused because its key type is not the one asked for.
    EXPECT_THROW(CryptoAdapter::decodePublicKey(CryptoAdapter::encodePublicKey(rsa.get()), "EC"),
                 InvalidKeySpecException);
}

TEST(KeyEncodingTest, AKeptPrivateKeyIsForgottenByItsOwner) {
    EvpPkey key = CryptoAdapter::generateEcKey("secp256r1");
    const Bytes pkcs8 = CryptoAdapter::encodePrivateKey(key.get());
    EvpPkey first = CryptoAdapter::decodePrivateKey(pkcs8, "EC");
    EvpPkey second = CryptoAdapter::decodePrivateKey(pkcs8, "EC");
    EXPECT_EQ(first.get(), second.get());  // the kept key
    // The key is already kept at this point, so a hit must not bypass the algorithm check.
    EXPECT_THROW(CryptoAdapter::decodePrivateKey(pkcs8, "RSA"), InvalidKeySpecException);
    CryptoAdapter::forgetPrivateKey(pkcs8);
    EvpPkey third = CryptoAdapter::decodePrivateKey(pkcs8, "EC");
    // The first handle is still held, so its address cannot be reused and a different pointer
    // proves a new decode. Forgetting leaves handles already given out usable, as the comparison
    // below needs.
    EXPECT_NE(third.get(), first.get());
    EXPECT_EQ(EVP_PKEY_eq(third.get(), first.get()), 1);
    CryptoAdapter::forgetPrivateKey(pkcs8);
}

}  // namespace
}  // namespace vorn
