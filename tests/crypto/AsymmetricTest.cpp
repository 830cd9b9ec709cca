/*
 * Exercises the public-key side of VornCryptoServices against real OpenSSL keys: encoded key
 * pairs, RSA message encryption, EC and classic Diffie-Hellman agreement, signatures and point
 * decoding. Most tests generate fresh keys, run an operation and its counterpart, and compare the
 * two results or change one bit to see the failure. RSA keys come from one lazily built pair that
 * several tests share, so those tests must not alter it. For classic DH the expected secret is
 * computed directly with OpenSSL big-number calls, which keeps the check independent of the
 * service. Error cases compare the thrown message or the exception type, because callers can tell
 * failures apart by them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include "TestErrors.h"
#include "TestHex.h"
#include "TestProfile.h"
#include "crypto/CryptoAdapter.h"
#include "crypto/errors/CryptoOperationException.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn {
namespace {

using test::ascii;
using test::hex;
using test::messageOf;
using test::TestProfile;

// The pair is generated on the first call and kept for the rest of the process, since RSA key
// generation is slow. Its 1024-bit modulus is also what fixes the 128-byte ciphertext length
// expected further down.
const VornEncodedKeyPair& rsaPair() {
    static const VornEncodedKeyPair pair =
        VornCryptoServices::generateEncodedAsymmetricKeyPair(TestProfile("RSA", 1024, std::nullopt));
    return pair;
}

TEST(VornCryptoServicesKeys, EncodedPairsReparseOnEveryCurveAndRsa) {
    struct Row {
        const char* algorithm;
        std::int32_t size;
        const char* curve;
    };
    // EC rows give size 0, so the curve name alone selects the key. The RSA row has no curve,
    // which is why the loop tests for null before building a string from it.
    const Row rows[] = {{"EC", 0, "secp256r1"}, {"ECDSA", 0, "secp384r1"}, {"EC", 0, "sect283k1"}, {"RSA", 1024, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.curve ? row.curve : row.algorithm);
        const std::optional<std::string> curve = row.curve ? std::optional<std::string>(row.curve) : std::nullopt;
        // Size 1024 occurs just in the RSA row, so it serves as the switch to the shared pair.
        const VornEncodedKeyPair pair =
            row.size == 1024 ? rsaPair() : VornCryptoServices::generateEncodedAsymmetricKeyPair(TestProfile(row.algorithm, row.size, curve));
        // Generation accepts "ECDSA" as an algorithm name, while decoding is given the key family,
        // so both EC spellings map to "EC" here.
        const std::string family = std::string(row.algorithm) == "RSA" ? "RSA" : "EC";
        const AsymmetricKey pub = VornCryptoServices::decodePubKey(pair.getEncodedPublicKey(), family);
        ASSERT_TRUE(pub);
        // Re-encoding must reproduce the same bytes, which is stricter than merely decoding
        // without an error.
        EXPECT_EQ(CryptoAdapter::encodePublicKey(pub.get()), *pair.getEncodedPublicKey());
        EvpPkey priv = CryptoAdapter::decodePrivateKey(*pair.getEncodedPrivateKey(), family);
        // EVP_PKEY_eq compares parameters and public parts, so 1 shows that the private encoding
        // belongs to this public key. Its other results include negative values, which would count
        // as true in a plain boolean test.
        EXPECT_EQ(EVP_PKEY_eq(priv.get(), pub.get()), 1);
    }
    // An absent encoding yields an empty key handle, not an exception.
    EXPECT_FALSE(VornCryptoServices::decodePubKey(std::nullopt, "EC"));
}

TEST(VornCryptoServicesKeys, EncodedPairSettersCopy) {
    VornEncodedKeyPair pair;
    Bytes key = {1, 2, 3};
    pair.setEncodedPublicKey(key);
    // Changing the source after the call shows whether the pair holds its own bytes: with shared
    // storage the next check would read 9, 2, 3.
    key[0] = 9;
    EXPECT_EQ(*pair.getEncodedPublicKey(), (Bytes{1, 2, 3}));
    EXPECT_FALSE(pair.getEncodedPrivateKey().has_value());
}

TEST(VornCryptoServicesRsa, Pkcs1RoundTripAndFailures) {
    const Bytes message = ascii("an authentication secret");
    const VornEncodedKeyPair& pair = rsaPair();
    const OptBytes sealed =
        VornCryptoServices::doAsymmetricMessageEncrypt(message, pair.getEncodedPublicKey(), "RSA", "RSA/ECB/PKCS1Padding");
    // An RSA ciphertext is as long as the modulus: 1024 / 8 = 128 bytes, whatever the message
    // length.
    ASSERT_EQ(sealed->size(), 128U);
    // The padding name is spelled in capitals here, unlike in the encrypt call, so the lookup has
    // to ignore case.
    EXPECT_EQ(*VornCryptoServices::doAsymmetricMessageDecrypt(sealed, pair.getEncodedPrivateKey(), "RSA",
                                                             "RSA/ECB/PKCS1PADDING"),
              message);
    // release() gives up the unique owner before the shared_ptr takes the key with its own
    // deleter; with get() instead, the key would be freed twice.
    const AsymmetricKey keyObject(
        std::shared_ptr<EVP_PKEY>(CryptoAdapter::decodePrivateKey(*pair.getEncodedPrivateKey(), "RSA").release(), EVP_PKEY_free));
    EXPECT_EQ(*VornCryptoServices::doAsymmetricMessageDecrypt(sealed, keyObject, "RSA/ECB/PKCS1Padding"), message);
    Bytes flipped = *sealed;
    // One changed bit in the middle of the block must end in an exception, not in a wrong
    // plaintext handed back to the caller.
    flipped[64] ^= 0x01;
    EXPECT_THROW(VornCryptoServices::doAsymmetricMessageDecrypt(flipped, pair.getEncodedPrivateKey(), "RSA",
                                                               "RSA/ECB/PKCS1Padding"),
                 CryptoOperationException);
    // bytes that are no PKCS#8 key
    EXPECT_EQ(messageOf([&] {
                  VornCryptoServices::doAsymmetricMessageDecrypt(sealed, Bytes{0x30, 0x03, 0x02, 0x01, 0x00}, "RSA",
                                                                "RSA/ECB/PKCS1Padding");
              }),
              CoreErrors::CRYPTO_ERR);
}

TEST(VornCryptoServicesRsa, AbsentKeyNeverSendsInTheClear) {
    const Bytes message = ascii("m");
    // With both message and key absent the result is empty, so the missing message takes
    // precedence over the missing key.
    EXPECT_FALSE(VornCryptoServices::doAsymmetricMessageEncrypt(std::nullopt, std::nullopt, "RSA", "RSA/ECB/PKCS1Padding"));
    EXPECT_FALSE(VornCryptoServices::doAsymmetricMessageDecrypt(std::nullopt, std::nullopt, "RSA", "RSA/ECB/PKCS1Padding"));
    // Once there is a message, a missing key must throw. Encrypting and decrypting report
    // different messages, CRYPTOGRAPHIC_ERROR and CRYPTO_ERR, and the checks pin that difference.
    EXPECT_EQ(messageOf([&] {
                  VornCryptoServices::doAsymmetricMessageEncrypt(message, std::nullopt, "RSA", "RSA/ECB/PKCS1Padding");
              }),
              CoreErrors::CRYPTOGRAPHIC_ERROR);
    EXPECT_EQ(messageOf([&] {
                  VornCryptoServices::doAsymmetricMessageDecrypt(message, std::nullopt, "RSA", "RSA/ECB/PKCS1Padding");
              }),
              CoreErrors::CRYPTO_ERR);
    // The overload taking a key object treats an empty handle just like a missing encoding.
    EXPECT_EQ(messageOf([&] { VornCryptoServices::doAsymmetricMessageDecrypt(message, AsymmetricKey(), "RSA/ECB/PKCS1Padding"); }),
              CoreErrors::CRYPTO_ERR);
    // A profile that names no protection passes the value on as it is.
    EXPECT_EQ(*VornCryptoServices::doAsymmetricMessageEncrypt(message, std::nullopt, "RSA", "none"), message);
    // The capital spelling shows that this name, too, is matched without regard to case.
    EXPECT_EQ(*VornCryptoServices::doAsymmetricMessageDecrypt(message, std::nullopt, "RSA", "NONE"), message);
}

TEST(VornCryptoServicesAgreement, EcdhInstancesAgreeAtFieldLength) {
    struct Row {
        const char* curve;
        std::size_t fieldBytes;
    };
    // The secret is as long as a field element, rounded up to whole bytes: 256 bits give 32, 384
    // give 48, and 283 give 36, because 35 bytes hold just 280 bits.
    const Row rows[] = {{"secp256r1", 32}, {"secp384r1", 48}, {"sect283k1", 36}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.curve);
        const TestProfile profile("EC", 0, row.curve, "ECDH/TlsPremasterSecret");
        // The starter's private state lives in first.keyAgreement and must survive until the
        // finish call. The answering side needs no such state, as its reply already carries both
        // its public key and the secret.
        const KeyAgreementStart first = VornCryptoServices::startKeyAgreement(profile);
        const KeyAgreementReply second = VornCryptoServices::answerKeyAgreement(first.publicKey, profile);
        const Bytes third =
            VornCryptoServices::finishKeyAgreement(second.publicKey, *first.keyAgreement, "ECDH/TlsPremasterSecret");
        EXPECT_EQ(third, second.secret);
        EXPECT_EQ(third.size(), row.fieldBytes);
    }
}

TEST(VornCryptoServicesAgreement, EcdhStepTwoUsesAnEcKeyForAnRsaIdentity) {
    const TestProfile ecProfile("EC", 0, "secp256r1", "ECDH/TlsPremasterSecret");
    // The profile's algorithm and size describe an RSA identity, yet the curve is still named. The
    // reply must take its key from that curve, or the EC starter could not finish the agreement.
    const TestProfile rsaProfile("RSA", 2048, "secp256r1", "ECDH/TlsPremasterSecret");
    const KeyAgreementStart first = VornCryptoServices::startKeyAgreement(ecProfile);
    const KeyAgreementReply second = VornCryptoServices::answerKeyAgreement(first.publicKey, rsaProfile);
    // The part after the slash differs from the profile's name, yet the secrets must match, so
    // that suffix has no influence on the derived bytes.
    EXPECT_EQ(VornCryptoServices::finishKeyAgreement(second.publicKey, *first.keyAgreement, "ECDH/X"), second.secret);
}

TEST(VornCryptoServicesAgreement, NameRules) {
    const TestProfile dh("EC", 0, "secp256r1", "DH/TlsPremasterSecret");
    // Starting refuses DH although answering accepts it, as the SKIP group test below shows.
    EXPECT_EQ(messageOf([&] { VornCryptoServices::startKeyAgreement(dh); }), CoreErrors::UNSUPPORTED_FEATURE);
    const TestProfile ec("EC", 0, "secp256r1", "ECDH/TlsPremasterSecret");
    const KeyAgreementStart first = VornCryptoServices::startKeyAgreement(ec);
    // The starter's own public key stands in for the peer's. It is a valid point on the right
    // curve, which leaves the agreement name as the one thing wrong in these calls.
    EXPECT_EQ(messageOf([&] { VornCryptoServices::finishKeyAgreement(first.publicKey, *first.keyAgreement, "DH/X"); }),
              CoreErrors::UNSUPPORTED_FEATURE);
    // A name without a slash has no second part, and asking for that part raises the index error.
    // Finishing and answering both behave this way.
    EXPECT_THROW(VornCryptoServices::finishKeyAgreement(first.publicKey, *first.keyAgreement, "ECDH"),
                 IndexOutOfBoundsException);
    EXPECT_THROW(VornCryptoServices::answerKeyAgreement(first.publicKey, TestProfile("EC", 0, "secp256r1", "ECDH")),
                 IndexOutOfBoundsException);
}

// A peer of the SKIP group built straight from OpenSSL parameters.
struct DhPeer {
    EvpPkey key;
    Bytes spki;
    // An owning raw pointer that the struct does not free: whoever receives the peer must release
    // it.
    BIGNUM* priv = nullptr;
};

// Picks a private exponent x, computes y = g^x mod p, and has OpenSSL assemble a key from p, g, y
// and x. The encoded public key is what gets sent to the service, while the exponent stays
// available for recomputing the secret.
DhPeer makeDhPeer() {
    DhPeer peer;
    EvpPkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr));
    const BigInteger& p = VornCryptoServices::getDhModulus();
    // Reading the 32 random bytes as unsigned keeps x from turning negative when the top bit is
    // set.
    BigInteger x = BigInteger::fromUnsigned(VornCryptoServices::generateRandom(32));
    BigInteger y;
    BnCtx bn(BN_CTX_new());
    BN_mod_exp(y.get(), VornCryptoServices::getDhGenerator().get(), x.get(), p.get(), bn.get());
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    // The builder keeps references to pushed numbers, so p, y and x must stay alive until
    // OSSL_PARAM_BLD_to_param has run.
    OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_P, p.get());
    OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_G, VornCryptoServices::getDhGenerator().get());
    OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, y.get());
    OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, x.get());
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> built(OSSL_PARAM_BLD_to_param(bld.get()), OSSL_PARAM_free);
    EVP_PKEY* raw = nullptr;
    EVP_PKEY_fromdata_init(ctx.get());
    EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_KEYPAIR, built.get());
    // EVP_PKEY_fromdata allocates the key into raw, and the peer becomes its owner here.
    peer.key.reset(raw);
    peer.spki = CryptoAdapter::encodePublicKey(peer.key.get());
    // A duplicate is needed because x is destroyed when this function returns.
    peer.priv = BN_dup(x.get());
    return peer;
}

TEST(VornCryptoServicesAgreement, ClassicDhOverSkipGroupMatchesAnIndependentPeer) {
    const TestProfile profile("RSA", 2048, std::nullopt, "DH/AES");
    const Bytes pkcs3Oid = hex("06092a864886f70d010301");  // dhKeyAgreement
    bool sawLeadingZero = false;
    // Repeats until a shared secret happens to start with a zero byte, roughly one try in 256.
    // Missing it 4000 times in a row has a chance of about (255/256)^4000, or 2 in 10 million, so
    // the limit mainly guards against an endless loop.
    for (int attempt = 0; attempt < 4000 && !sawLeadingZero; ++attempt) {
        DhPeer peer = makeDhPeer();
        const KeyAgreementReply out = VornCryptoServices::answerKeyAgreement(peer.spki, profile);
        // The own public key is the PKCS#3 SubjectPublicKeyInfo peers write.
        ASSERT_NE(std::search(out.publicKey.begin(), out.publicKey.end(), pkcs3Oid.begin(), pkcs3Oid.end()),
                  out.publicKey.end());
        EvpPkey own = CryptoAdapter::decodePublicKey(out.publicKey, "DH");
        // Starting from null makes OpenSSL allocate the number, which is why it is freed by hand
        // after use.
        BIGNUM* ownY = nullptr;
        ASSERT_EQ(EVP_PKEY_get_bn_param(own.get(), OSSL_PKEY_PARAM_PUB_KEY, &ownY), 1);
        BigInteger expected;
        BnCtx bn(BN_CTX_new());
        // The peer's view of the secret: the service's public value raised to the peer's exponent,
        // modulo p, without using the service's own derivation.
        BN_mod_exp(expected.get(), ownY, peer.priv, VornCryptoServices::getDhModulus().get(), bn.get());
        BN_free(ownY);
        BN_clear_free(peer.priv);
        ASSERT_EQ(out.secret.size(), 128U);
        // The secret must keep its leading zeros. A value that fits in 127 bytes still has to come
        // out as 128 with a zero in front, or two sides would disagree about once in 256 runs.
        ASSERT_EQ(out.secret, expected.toUnsignedPadded(128));
        sawLeadingZero = out.secret[0] == 0;
    }
    // Without this check the loop could pass without having met the padded case.
    EXPECT_TRUE(sawLeadingZero);
}

struct SignatureRow {
    const char* name;
    APTypeName method;
    const char* keyAlgorithm;
    const char* signature;
    const char* curve;
};

TEST(VornCryptoServicesSignature, ThreeKeyFormsVerifyAndFailOnOneFlippedByte) {
    const Bytes data = ascii("transcript of one protocol step");
    const VornEncodedKeyPair ecPair =
        VornCryptoServices::generateEncodedAsymmetricKeyPair(TestProfile("EC", 0, "secp256r1"));
    const SchnorrKeyPair raw = VornCryptoServices::genKeyPair("secp256r1");
    struct Case {
        const char* name;
        APTypeName method;
        const char* keyAlgorithm;
        const char* signature;
        Bytes privateKey;
        Bytes publicKey;
    };
    const Bytes point = raw.publicKey.getEncoded();
    // An uncompressed secp256r1 point is 65 bytes: a prefix, 32 bytes of x and 32 of y. The first
    // 33 bytes are therefore the prefix and x, the exact length of the compressed form.
    Bytes compressed(point.begin(), point.begin() + 33);
    // The compressed prefix records the parity of y: 0x02 for even, 0x03 for odd. If y ends in
    // 0x7b, its low bit is 1 and the prefix becomes 0x02 | 1 = 0x03.
    compressed[0] = static_cast<std::uint8_t>(0x02 | (point.back() & 1));
    // The AP_4 and AP_5 rows pass encoded keys, whereas the AP_6 rows pass a bare scalar and point
    // that do not name their curve, so the curve argument has to supply it. The last row pairs a
    // longer hash with the same curve.
    const Case cases[] = {
        {"AP_4 RSA", APTypeName::AP_4_UKP, "RSA", "SHA256withRSA", *rsaPair().getEncodedPrivateKey(), *rsaPair().getEncodedPublicKey()},
        {"AP_5 ECDSA", APTypeName::AP_5_UKP2, "EC", "SHA256withECDSA", *ecPair.getEncodedPrivateKey(), *ecPair.getEncodedPublicKey()},
        {"AP_6 raw uncompressed", APTypeName::AP_6_UKP3, "EC", "SHA256withECDSA", raw.privateKey.toByteArray(), point},
        {"AP_6 raw compressed", APTypeName::AP_6_UKP3, "EC", "SHA384withECDSA", raw.privateKey.toByteArray(), compressed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OptBytes sig =
            VornCryptoServices::asymmetricSignMessage(data, c.privateKey, c.keyAlgorithm, c.signature, c.method, "secp256r1");
        ASSERT_TRUE(sig.has_value());
        EXPECT_TRUE(VornCryptoServices::isMessageAsymmetricSignatureEqual(data, sig, c.publicKey, c.keyAlgorithm,
                                                                          c.signature, c.method, "secp256r1"));
        Bytes otherData = data;
        otherData[3] ^= 0x01;
        EXPECT_FALSE(VornCryptoServices::isMessageAsymmetricSignatureEqual(otherData, sig, c.publicKey, c.keyAlgorithm,
                                                                           c.signature, c.method, "secp256r1"));
        Bytes otherSig = *sig;
        // The middle index adapts to the signature's length, for example 64 in a 128-byte RSA
        // signature. A damaged signature must give false, not an exception.
        otherSig[otherSig.size() / 2] ^= 0x01;
        EXPECT_FALSE(VornCryptoServices::isMessageAsymmetricSignatureEqual(data, otherSig, c.publicKey, c.keyAlgorithm,
                                                                           c.signature, c.method, "secp256r1"));
    }
}

TEST(VornCryptoServicesSignature, NullAndMethodRules) {
    const Bytes data = ascii("d");
    // An absent private key returns empty before the unknown method or the meaningless curve name
    // "x" can cause an error.
    EXPECT_FALSE(VornCryptoServices::asymmetricSignMessage(data, std::nullopt, "EC", "SHA256withECDSA", APTypeName::AP_UNKNOWN, "x"));
    // In the same way, an absent signature counts as a mismatch before the method is looked at;
    // the next check supplies one and gets the method error.
    EXPECT_FALSE(VornCryptoServices::isMessageAsymmetricSignatureEqual(data, std::nullopt, data, "EC", "SHA256withECDSA",
                                                                       APTypeName::AP_UNKNOWN, "secp256r1"));
    EXPECT_EQ(messageOf([&] {
                  VornCryptoServices::isMessageAsymmetricSignatureEqual(data, data, data, "EC", "SHA256withECDSA",
                                                                        APTypeName::AP_UNKNOWN, "secp256r1");
              }),
              CoreErrors::UNSUPPORTED_FEATURE);
    // An empty key is not the same as an absent one: it gets as far as the conversion to a number,
    // which rejects zero bytes.
    EXPECT_EQ(messageOf([&] {
                  VornCryptoServices::asymmetricSignMessage(data, Bytes{}, "EC", "SHA256withECDSA", APTypeName::AP_6_UKP3, "secp256r1");
              }),
              "Zero length BigInteger");
}

TEST(VornCryptoServicesSignature, RawScalarIsReadAsSigned) {
    const EcCurve curve = *VornCryptoServices::getEcSpec("secp256r1");
    const Bytes data = ascii("d");
    // 0x80 01 is the negative number -32767: it signs as n - 32767.
    const Bytes negative = {0x80, 0x01};
    // As an unsigned number the bytes would be 32769; the signed reading subtracts 65536 and gives
    // -32767.
    const BigInteger value = BigInteger::fromByteArray(negative);
    EXPECT_EQ(value.toString(), "-32767");
    // The public point is derived from the signed value, so a signer that read the scalar as 32769
    // would produce a signature that fails against it.
    const Bytes point = curve.generator().multiply(value).getEncoded();
    const OptBytes sig =
        VornCryptoServices::asymmetricSignMessage(data, negative, "EC", "SHA256withECDSA", APTypeName::AP_6_UKP3, "secp256r1");
    EXPECT_TRUE(VornCryptoServices::isMessageAsymmetricSignatureEqual(data, sig, point, "EC", "SHA256withECDSA",
                                                                      APTypeName::AP_6_UKP3, "secp256r1"));
}

TEST(VornCryptoServicesPoints, CompressedAndUncompressedDecodeAlike) {
    for (const char* name : {"secp256r1", "secp384r1", "sect283k1"}) {
        SCOPED_TRACE(name);
        const SchnorrKeyPair pair = VornCryptoServices::genKeyPair(name);
        const Bytes full = pair.publicKey.getEncoded();
        const EcCurve curve = *VornCryptoServices::getEcSpec(name);
        BnCtx ctx(BN_CTX_new());
        // One prefix byte plus x: 33, 49 and 37 bytes for the three curves.
        Bytes compressed(1 + curve.fieldBytes());
        // OpenSSL does the compression because the low bit of y decides the prefix just on the
        // prime curves; sect283k1 is a binary curve and uses a different rule.
        EC_POINT_point2oct(curve.group().get(), pair.publicKey.get(), POINT_CONVERSION_COMPRESSED, compressed.data(),
                           compressed.size(), ctx.get());
        EXPECT_TRUE(VornCryptoServices::decodeECPoint(compressed, name).equals(VornCryptoServices::decodeECPoint(full, name)));
        EXPECT_EQ(EVP_PKEY_eq(VornCryptoServices::getEcdsaPublicKeyFromBytes(compressed, name).get(),
                              VornCryptoServices::getEcdsaPublicKeyFromBytes(full, name).get()),
                  1);
        Bytes offCurve = full;
        // Flipping the lowest bit of y leaves x unchanged. An x has at most two matching y values,
        // so the altered pair is, barring a freak coincidence, no longer on the curve and must be
        // rejected.
        offCurve.back() ^= 0x01;
        EXPECT_THROW(VornCryptoServices::decodeECPoint(offCurve, name), CryptoOperationException);
    }
}

}  // namespace
}  // namespace vorn
