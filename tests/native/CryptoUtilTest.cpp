#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "native/CryptoUtil.h"
#include "native/KeyHelper.h"
#include "native/RsaHelper.h"

namespace vorn {
namespace {

struct Encodings {
    Bytes spki;    // X.509 SubjectPublicKeyInfo
    Bytes pkcs1;   // RSAPublicKey
    std::string pem;
};

Bytes der(EVP_PKEY* key, int (*encode)(const EVP_PKEY*, unsigned char**)) {
    unsigned char* out = nullptr;
    const int length = encode(key, &out);
    Bytes bytes(out, out + (length > 0 ? length : 0));
    OPENSSL_free(out);
    return bytes;
}

int publicKeyDer(const EVP_PKEY* key, unsigned char** out) { return i2d_PublicKey(key, out); }
int spkiDer(const EVP_PKEY* key, unsigned char** out) { return i2d_PUBKEY(key, out); }

Encodings encodingsOf(EVP_PKEY* key) {
    Encodings made{der(key, &spkiDer), der(key, &publicKeyDer), {}};
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* text = nullptr;
    const long length = BIO_get_mem_data(bio, &text);
    made.pem.assign(text, static_cast<std::size_t>(length));
    BIO_free(bio);
    return made;
}

const Encodings& rsa(int bits) {
    static const Encodings rsa1024 = [] {
        EVP_PKEY* key = EVP_RSA_gen(1024);
        Encodings made = encodingsOf(key);
        EVP_PKEY_free(key);
        return made;
    }();
    static const Encodings rsa2048 = [] {
        EVP_PKEY* key = EVP_RSA_gen(2048);
        Encodings made = encodingsOf(key);
        EVP_PKEY_free(key);
        return made;
    }();
    return bits == 1024 ? rsa1024 : rsa2048;
}

TEST(KeyHelper, DerLengths) {
    const struct {
        Bytes data;
        std::size_t at;
        std::optional<std::size_t> length;
        std::size_t next;
    } cases[] = {
        {{0x81, 0x89}, 0, 137, 2},
        {{0x82, 0x01, 0x0A}, 0, 266, 3},
        {{0x45}, 0, 69, 1},
        {{0x00}, 0, 0, 1},
        {{0x7F}, 0, 127, 1},
        {{0x30, 0x81, 0x80}, 1, 128, 3},
        {{0x80}, 0, std::nullopt, 0},              // indefinite
        {{0x82, 0x01}, 0, std::nullopt, 0},        // past the end
        {{0x81}, 0, std::nullopt, 0},
        {{0x85, 1, 2, 3, 4, 5}, 0, std::nullopt, 0},  // more than four octets
        {{}, 0, std::nullopt, 0},
        {{0x45}, 1, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        std::size_t index = c.at;
        EXPECT_EQ(KeyHelper::derEncodingGetSizeFrom(c.data, index), c.length) << ::testing::PrintToString(c.data);
        EXPECT_EQ(index, c.next) << ::testing::PrintToString(c.data);
    }
}

TEST(KeyHelper, ModulusAndExponentOfAnRsaKey) {
    const Bytes& key = rsa(1024).pkcs1;
    ASSERT_EQ(key.size(), 140U);
    const OptBytes modulus = KeyHelper::getPublicKeyModFromKeyData(key);
    ASSERT_TRUE(modulus.has_value());
    EXPECT_EQ(modulus->size(), 129U);
    EXPECT_EQ(modulus->front(), 0x00);
    EXPECT_EQ(KeyHelper::getPublicKeyExpFromKeyData(key), (Bytes{0x01, 0x00, 0x01}));
    EXPECT_EQ(CryptoUtil::generateRSAPublicKeyWithModulus(*modulus), key);
    EXPECT_EQ(CryptoUtil::generateRSAPublicKeyWithModulus(Bytes(modulus->begin() + 1, modulus->end())), key);
    EXPECT_EQ(CryptoUtil::generateRSAPublicKeyWithModulus(*modulus, Bytes{0x01, 0x00, 0x01}), key);
    const Bytes& big = rsa(2048).pkcs1;
    const OptBytes bigModulus = KeyHelper::getPublicKeyModFromKeyData(big);
    ASSERT_TRUE(bigModulus.has_value());
    EXPECT_EQ(CryptoUtil::generateRSAPublicKeyWithModulus(*bigModulus), big);
}

TEST(KeyHelper, MalformedKeysGiveNone) {
    const Bytes& key = rsa(1024).pkcs1;
    const Bytes cases[] = {
        {},
        {0x30},
        {0x31, 0x03, 0x02, 0x01, 0x05},           // not a sequence
        {0x30, 0x80, 0x02, 0x01, 0x05, 0x00, 0x00},  // indefinite length
        Bytes(key.begin(), key.begin() + 60),     // cut inside the modulus
        {0x30, 0x03, 0x04, 0x01, 0x05},           // not an integer
    };
    for (const Bytes& data : cases) {
        EXPECT_EQ(KeyHelper::getPublicKeyModFromKeyData(data), std::nullopt) << ::testing::PrintToString(data);
        EXPECT_EQ(KeyHelper::getPublicKeyExpFromKeyData(data), std::nullopt) << ::testing::PrintToString(data);
    }
    EXPECT_EQ(KeyHelper::getPublicKeyExpFromKeyData(Bytes(key.begin(), key.end() - 2)), std::nullopt);
}

TEST(CryptoUtil, TheX509HeaderIsStrippedFromOpenSslKeys) {
    for (const int bits : {1024, 2048}) {
        const Encodings& key = rsa(bits);
        EXPECT_EQ(key.spki.size(), bits == 1024 ? 162U : 294U);
        const OptBytes stripped = CryptoUtil::stripPublicKeyHeader(key.spki);
        ASSERT_TRUE(stripped.has_value()) << bits;
        EXPECT_EQ(stripped->size(), bits == 1024 ? 140U : 270U);
        EXPECT_EQ(*stripped, key.pkcs1);
        EXPECT_EQ(CryptoUtil::publicKeyFromPem(key.pem), key.pkcs1) << key.pem;
    }
}

TEST(CryptoUtil, WhatIsNoRsaPublicKeyGivesNone) {
    EVP_PKEY* ec = EVP_EC_gen("P-256");
    const Bytes ecSpki = der(ec, &spkiDer);
    EVP_PKEY_free(ec);
    Bytes unusedBits = rsa(1024).spki;
    unusedBits[21] = 0x01;  // the BIT STRING's unused-bits octet
    const Bytes& spki = rsa(1024).spki;
    const Bytes cases[] = {
        {},
        {0x30},
        ecSpki,
        unusedBits,
        Bytes(spki.begin(), spki.begin() + 18),
        Bytes(spki.begin(), spki.begin() + 21),
        {0x31, 0x81, 0x9F},
    };
    for (const Bytes& data : cases) {
        EXPECT_EQ(CryptoUtil::stripPublicKeyHeader(data), std::nullopt) << ::testing::PrintToString(data);
    }
    EXPECT_EQ(CryptoUtil::publicKeyFromPem("MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQ"), std::nullopt);  // no begin line
    EXPECT_EQ(CryptoUtil::publicKeyFromPem("-----BEGIN PUBLIC KEY-----\n-----END PUBLIC KEY-----\n"), std::nullopt);
    EXPECT_EQ(CryptoUtil::publicKeyFromPem("-----BEGIN PUBLIC KEY-----\n!!!!\n-----END PUBLIC KEY-----\n"),
              std::nullopt);
    EXPECT_EQ(CryptoUtil::generateRSAPublicKeyWithModulus(Bytes{}), std::nullopt);
    EXPECT_EQ(CryptoUtil::generateRSAPublicKeyWithModulus(Bytes{0x05}, Bytes(128, 0x01)), std::nullopt);
}

TEST(RsaHelper, TagsCarryTheApplicationsIdentifierAndTheTimeOfThePair) {
    RsaHelper helper;
    EXPECT_EQ(helper.getPrivateTag(), "invalid.vorn.Vorn.privatekey");
    EXPECT_EQ(helper.getPublicTag(), "invalid.vorn.Vorn.publickey");
    helper.retag(1700000000123);
    EXPECT_EQ(helper.getPrivateTag(), "invalid.vorn.Vorn.privatekey1700000000123.000000");
    EXPECT_EQ(helper.getPublicTag(), "invalid.vorn.Vorn.publickey1700000000123.000000");
}

}  // namespace
}  // namespace vorn
