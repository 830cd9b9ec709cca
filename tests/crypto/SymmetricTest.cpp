/*
 * Checks the symmetric layer of VornCryptoServices at three levels: plain ciphers against known
 * bytes, the tables that choose key and IV lengths from names, and the protection calls that
 * derive key and IV from a secret by HMAC before they encrypt. Expected values of the protection
 * calls come from a vector file computed separately, so a changed label, IV layout or counter
 * coding shows up even where encrypting and decrypting still agree with each other. Many failures
 * are compared by message text through messageOf, since the cipher layer folds different causes
 * into one text per direction.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestErrors.h"
#include "TestHex.h"
#include "../tools/vectors/ProtocolVectorFile.h"
#include "crypto/TextEncoding.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/bytes/SecureBytes.h"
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
using test::toHex;

const Bytes KEY32 = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const Bytes IV16 = hex("f0e0d0c0b0a090807060504030201000");
const Bytes FOX = ascii("The quick brown fox jumps over the lazy dog");

// Takes the key from the front of KEY32, so length may be at most 32; 16 gives 00..0f.
SecretKey keyOf(std::size_t length, std::string algorithm) {
    return SecretKey(SecureBytes(std::span<const std::uint8_t>(KEY32).first(length)), std::move(algorithm));
}

// Expected bytes computed once with the `openssl enc` command line
// (key 00..1f cut to the key length, IV f0 e0 .. 00 cut to the block size,
// PKCS padding, the 43-byte fox sentence).
TEST(VornCryptoServicesCipher, EveryCipherMatchesTheCommandLineAndRoundTrips) {
    struct Row {
        const char* transformation;
        std::size_t keyLength;
        const char* expected;
    };
    // The 43-byte sentence pads to 48 bytes with 8-byte and 16-byte blocks alike, so each expected
    // value has 96 hex digits. A 16-byte DESede key is the two-key form, in which the first 8
    // bytes serve again as the third key.
    const Row rows[] = {
        {"AES/ECB/PKCS5Padding", 16, "f7021c01de43c8147cd2477a7eba55b3698dc29f6db0d5eda4eec682b3393abb021cf4d15412037af882263fd186b880"},
        {"AES/ECB/PKCS5Padding", 24, "1b552b0889c43585651a0457afa907f021c3a4a95e85042d230671311c748b2f60904bdca5abbf95935f6d2d285587cb"},
        {"AES/ECB/PKCS5Padding", 32, "bce46469e2f7ab6b7ea767bd3252529afc8479b8d96cc17664e5f0b76b9550ea96c5a7d26b0c9efd694a096a46971a46"},
        {"AES/CBC/PKCS5Padding", 16, "9bbb360da006de2611736ac3aad9a40c95ec3a0691c3de276b5ca14042a08c95a3bd38b00d68319edf333640915712c9"},
        {"AES/CBC/PKCS5Padding", 24, "1c8cda24fb39017fea09930f8566e53063040c9a6c09492ebaa90b3db43f15036fa49d6dbb9ee36e2812f1384fe4187e"},
        {"AES/CBC/PKCS5Padding", 32, "4ff940b891a431d59bcc45144396b13c6e2bb22cd375f1de8cbc950a062504301afe71c7b7391f29b8b287c4e58d9345"},
        {"DESede/ECB/PKCS5Padding", 16, "e66f125248f829ab7531c3070055db039493fa57c81408147970d7de8922da5fdb9340d94d65895d5d141e08d35ab724"},
        {"DESede/CBC/PKCS5Padding", 16, "645a46a0666a83c468fbd21ef575420b6c4a23e58f21292d6a265fb76f5653b0c30f40669c2ed2d3cf2a0e3342be6fc1"},
        {"DESede/ECB/PKCS5Padding", 24, "1769dcad83ebde934f5e6af96c5b12d3a2566b52395e5bb7c3115273951d73811699f27d4d02485f88125df0f5a4a1ce"},
        {"DESede/CBC/PKCS5Padding", 24, "71db13729f10fd011636f468010c3c51417e4d50c48f98057049b5c64e316bc1b0a3bc8e7617d37e81696d2ebff2de4b"},
        {"DES/ECB/PKCS5Padding", 8, "d88dc4d2332877c714b324153cbdedabd474d395204281cc259be453f79b91f4630f9356cf2ff2b0e33b804e2eb3a105"},
        {"DES/CBC/PKCS5Padding", 8, "bfa1ec9499796d031e8863e85708cfc65eeeceeba819fc417c8466a77589c2e2667cc6e49ff8ad88d1f159723b78f19d"},
        // "AES" alone means ECB with padding
        {"AES", 16, "f7021c01de43c8147cd2477a7eba55b3698dc29f6db0d5eda4eec682b3393abb021cf4d15412037af882263fd186b880"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.transformation) + "/" + std::to_string(row.keyLength));
        const SecretKey key = keyOf(row.keyLength, VornCryptoServices::getKeyAlgoritm(row.transformation));
        // All rows pass the full 16-byte IV: ECB makes no use of it, and the DES family takes its
        // first 8 bytes.
        const OptBytes sealed = VornCryptoServices::symmetricEncrypt(FOX, key, row.transformation, IV16);
        ASSERT_TRUE(sealed.has_value());
        EXPECT_EQ(toHex(*sealed), row.expected);
        EXPECT_EQ(VornCryptoServices::symmetricDecrypt(sealed, key, row.transformation, IV16), FOX);
    }
}

TEST(VornCryptoServicesCipher, GcmTakesSixteenByteIvAndAppendsTheTag) {
    for (std::size_t length : {16U, 24U, 32U}) {
        SCOPED_TRACE(length);
        const SecretKey key = keyOf(length, "AES");
        const OptBytes sealed = VornCryptoServices::symmetricEncrypt(FOX, key, "AES/GCM/NoPadding", IV16);
        // GCM adds no padding, so the length is 43 bytes of ciphertext plus the 16-byte tag, 59 in
        // all.
        ASSERT_EQ(sealed->size(), FOX.size() + 16);
        EXPECT_EQ(VornCryptoServices::symmetricDecrypt(sealed, key, "AES/GCM/NoPadding", IV16), FOX);
        Bytes damaged = *sealed;
        // The ciphertext itself stays intact, so only the tag check can notice the change, and it
        // must raise an error instead of returning the text.
        damaged.back() ^= 0x01;  // the tag
        EXPECT_EQ(messageOf([&] { VornCryptoServices::symmetricDecrypt(damaged, key, "AES/GCM/NoPadding", IV16); }),
                  CoreErrors::CRYPTO_ERR);
    }
}

TEST(VornCryptoServicesCipher, FailuresMapToTheTwoErrorTexts) {
    const SecretKey aes = keyOf(16, "AES");
    // encryption: everything becomes the cryptographic error
    EXPECT_EQ(messageOf([&] { VornCryptoServices::symmetricEncrypt(FOX, aes, "AES/CBC/NoPadding", IV16); }),
              CoreErrors::CRYPTOGRAPHIC_ERROR);
    // An IV longer than the block is cut, but one shorter than the 16 bytes AES needs is an error.
    EXPECT_EQ(messageOf([&] { VornCryptoServices::symmetricEncrypt(FOX, aes, "AES/CBC/PKCS5Padding", Bytes(8)); }),
              CoreErrors::CRYPTOGRAPHIC_ERROR);
    EXPECT_EQ(messageOf([&] { VornCryptoServices::symmetricEncrypt(FOX, aes, "Blowfish/CBC/PKCS5Padding", IV16); }),
              CoreErrors::CRYPTOGRAPHIC_ERROR);
    // Null plaintext is passed through as null, whereas null ciphertext below is an error.
    EXPECT_FALSE(VornCryptoServices::symmetricEncrypt(std::nullopt, aes, "AES/CBC/PKCS5Padding", IV16).has_value());
    // decryption: everything becomes CRYPTO_ERR
    const OptBytes sealed = VornCryptoServices::symmetricEncrypt(FOX, aes, "AES/CBC/PKCS5Padding", IV16);
    const SecretKey other = SecretKey(SecureBytes(Bytes(16, 0x55)), "AES");
    // In CBC a wrong key is noticed only through the padding, which looks valid by chance for
    // about one key in 256. All inputs are fixed, so the outcome does not vary between runs, but
    // changing the key, IV or text could make this call return garbage instead of throwing.
    EXPECT_EQ(messageOf([&] { VornCryptoServices::symmetricDecrypt(sealed, other, "AES/CBC/PKCS5Padding", IV16); }),
              CoreErrors::CRYPTO_ERR);
    EXPECT_EQ(messageOf([&] { VornCryptoServices::symmetricDecrypt(std::nullopt, aes, "AES/CBC/PKCS5Padding", IV16); }),
              CoreErrors::CRYPTO_ERR);
    // Five bytes cannot be whole 16-byte blocks.
    EXPECT_EQ(messageOf([&] { VornCryptoServices::symmetricDecrypt(Bytes(5), aes, "AES/CBC/PKCS5Padding", IV16); }),
              CoreErrors::CRYPTO_ERR);
}

TEST(VornCryptoServicesCipher, LengthAndModeTables) {
    struct KeyRow {
        const char* algorithm;
        std::int32_t bits;
        std::int32_t bytes;
    };
    // Bits count key strength without parity, so each DES key of 56 bits takes 8 bytes: 112 gives
    // 2 × 8 = 16 and 168 gives 3 × 8 = 24. Sizes that fit no entry still get a usable length:
    // DESede with 100 gives 24, AES with 32 gives 16, and DES gives 8 even for 1024. Case does not
    // matter in the names.
    const KeyRow keys[] = {{"DESede", 112, 16}, {"DESede", 168, 24}, {"desede", 100, 24}, {"DES", 56, 8},
                           {"DES", 1024, 8},    {"AES", 128, 16},    {"AES", 192, 24},    {"aes", 256, 32},
                           {"AES", 32, 16}};
    for (const KeyRow& row : keys) {
        SCOPED_TRACE(std::string(row.algorithm) + " " + std::to_string(row.bits));
        EXPECT_EQ(VornCryptoServices::getSymetricKeyLenght(row.algorithm, row.bits), row.bytes);
    }
    EXPECT_EQ(messageOf([] { VornCryptoServices::getSymetricKeyLenght("RC4", 128); }), CoreErrors::UNSUPPORTED_FEATURE);
    // The IV length equals the cipher's block size, whatever the key length.
    EXPECT_EQ(VornCryptoServices::getInitVectorLenght("DESede"), 8);
    EXPECT_EQ(VornCryptoServices::getInitVectorLenght("des"), 8);
    EXPECT_EQ(VornCryptoServices::getInitVectorLenght("AES"), 16);
    EXPECT_EQ(messageOf([] { VornCryptoServices::getInitVectorLenght("RC2"); }), CoreErrors::UNSUPPORTED_FEATURE);

    struct ModeRow {
        const char* transformation;
        bool iv;
    };
    // The mode is the second name between slashes, compared without regard to case. Doubled
    // slashes count as one separator, so "AES//CBC/NoPadding" still yields CBC, and a bare "AES"
    // stands for ECB, which takes no IV.
    const ModeRow modes[] = {{"AES/CBC/PKCS5Padding", true}, {"AES/CBC/NoPadding", true}, {"AES/cbc/NoPadding", true},
                             {"AES/GCM/NoPadding", true},    {"AES/ECB/PKCS5Padding", false}, {"AES", false},
                             {"AES//CBC/NoPadding", true}};
    for (const ModeRow& row : modes) {
        SCOPED_TRACE(row.transformation);
        EXPECT_EQ(VornCryptoServices::isInicialzationVector(row.transformation), row.iv);
    }
    // The slash announces a mode that is not there, so reading the second name runs out of range;
    // "AES" without a slash is accepted above.
    EXPECT_THROW(VornCryptoServices::isInicialzationVector("AES/"), IndexOutOfBoundsException);
    EXPECT_THROW(VornCryptoServices::getKeyAlgoritm("//"), IndexOutOfBoundsException);
    EXPECT_THROW(VornCryptoServices::getKeyAlgoritm(""), IndexOutOfBoundsException);
}

constexpr const char* CBC = "AES/CBC/PKCS5Padding";

// The ciphers and MACs a protection call must give, computed by
// tests/tools/vectors/protocol_vectors.py outside this code (its labels,
// HMAC and AES are Python's own).
class VornCryptoServicesProtection : public ::testing::Test {
protected:
    static Bytes vector(const std::string& name) { return test::protocolVectorBytes(name); }
};

// If the two sentences differed, the vector comparisons below would fail for a reason that has
// nothing to do with the ciphers.
TEST_F(VornCryptoServicesProtection, TheSentenceIsTheOneOfTheVectors) { EXPECT_EQ(vector("symmetric.plain"), FOX); }

TEST_F(VornCryptoServicesProtection, SessionDerivesKeyAndDirectionalIvs) {
    const Bytes secret = vector("symmetric.session.secret");
    // 256 is the key length in bits and 7 the message counter; the counter enters the IV, so both
    // ends must agree on it.
    const OptBytes sealed = VornCryptoServices::doUkpSessionEncryptMessage(FOX, secret, "HmacSHA256", CBC, 256, 7, "UTF-8");
    EXPECT_EQ(toHex(*sealed), toHex(vector("symmetric.session.client7")));
    // counter 8 and the server direction use other IVs under the same key
    EXPECT_EQ(toHex(*VornCryptoServices::doUkpSessionEncryptMessage(FOX, secret, "HmacSHA256", CBC, 256, 8, "UTF-8")),
              toHex(vector("symmetric.session.client8")));
    const Bytes fromServer = vector("symmetric.session.server7");
    // Secret, counter and text are the same as in the client message; only the direction differs.
    EXPECT_NE(fromServer, *sealed);
    EXPECT_EQ(VornCryptoServices::doUkpSessionDecryptMessage(fromServer, secret, "HmacSHA256", CBC, 256, 7, "UTF-8"), FOX);
    // the client's own direction is no reply of the server
    EXPECT_NE(VornCryptoServices::doUkpSessionDecryptMessage(*sealed, secret, "HmacSHA256", CBC, 256, 7, "UTF-8"),
              OptBytes(FOX));
    // a negative counter keeps its sign
    EXPECT_EQ(toHex(*VornCryptoServices::doUkpSessionEncryptMessage(FOX, secret, "HmacSHA256", CBC, 128, -3, "UTF-8")),
              toHex(vector("symmetric.session.clientMinus3")));
}

TEST_F(VornCryptoServicesProtection, SessionSignatureUsesTheWholeDerivedKey) {
    // There is no bit length among the arguments: the key derived with HmacSHA512 is used at its
    // full 64 bytes, not cut as for a cipher.
    EXPECT_EQ(toHex(VornCryptoServices::doUkpSessionSignature(FOX, ascii("s"), "HmacSHA512", "UTF-8")),
              toHex(vector("symmetric.signature512")));
    EXPECT_EQ(messageOf([] { VornCryptoServices::doUkpSessionSignature(FOX, std::nullopt, "HmacSHA256", "UTF-8"); }),
              CoreErrors::UNSUPPORTED_FEATURE);
}

TEST_F(VornCryptoServicesProtection, LocalUsesFixedIvAndRefusesGcm) {
    const Bytes secret = vector("symmetric.local.secret");
    const Bytes ivSecret = vector("symmetric.local.ivSecret");
    const OptBytes sealed = VornCryptoServices::doLocalEncrypt(FOX, secret, "HmacSHA256", CBC, 128, "UTF-8", ivSecret);
    EXPECT_EQ(toHex(*sealed), toHex(vector("symmetric.local.cipher")));
    // The local IV depends on its secret and not on a counter, so equal input gives equal
    // ciphertext, and decryption needs no stored IV.
    EXPECT_EQ(*VornCryptoServices::doLocalEncrypt(FOX, secret, "HmacSHA256", CBC, 128, "UTF-8", ivSecret), *sealed);
    EXPECT_EQ(VornCryptoServices::doLocalDecrypt(sealed, secret, "HmacSHA256", CBC, 128, "UTF-8", ivSecret), FOX);
    // A fixed IV must never feed GCM.
    EXPECT_EQ(messageOf([&] {
                  // GCM encrypts with a keystream fixed by key and IV. If both repeat, the XOR of
                  // two ciphertexts equals the XOR of their plaintexts.
                  VornCryptoServices::doLocalEncrypt(FOX, secret, "HmacSHA256", "AES/GCM/NoPadding", 128, "UTF-8", ivSecret);
              }),
              CoreErrors::UNSUPPORTED_FEATURE);
    EXPECT_EQ(messageOf([&] {
                  // The mode is refused before the data is looked at: FOX is no valid ciphertext,
                  // yet the message is not CRYPTO_ERR. The lowercase spelling must be caught as
                  // well.
                  VornCryptoServices::doLocalDecrypt(FOX, secret, "HmacSHA256", "aes/gcm/NoPadding", 128, "UTF-8", ivSecret);
              }),
              CoreErrors::UNSUPPORTED_FEATURE);
    // a missing IV secret fails in the HMAC, outside the cipher layer
    EXPECT_THROW(VornCryptoServices::doLocalEncrypt(FOX, secret, "HmacSHA256", CBC, 128, "UTF-8", std::nullopt),
                 IllegalArgumentException);
    // ECB needs no IV secret at all
    EXPECT_TRUE(VornCryptoServices::doLocalEncrypt(FOX, secret, "HmacSHA256", "AES/ECB/PKCS5Padding", 128, "UTF-8",
                                                   std::nullopt)
                    .has_value());
}

TEST_F(VornCryptoServicesProtection, SyncIvTakesExtraCharactersThenCounter) {
    const Bytes secret = vector("symmetric.sync.secret");
    EXPECT_EQ(toHex(*VornCryptoServices::doLfSyncEncrypt(FOX, secret, "HmacSHA256", CBC, 128, std::nullopt, 5, "UTF-8")),
              toHex(vector("symmetric.sync.cipher5")));
    // The extra characters become part of the IV's derivation ahead of the counter, so decryption
    // must be given the same characters and the same counter.
    const OptBytes withExtra =
        VornCryptoServices::doLfSyncEncrypt(FOX, secret, "HmacSHA256", CBC, 128, std::u16string(u"AB"), 5, "UTF-8");
    EXPECT_EQ(toHex(*withExtra), toHex(vector("symmetric.sync.cipherAB5")));
    EXPECT_EQ(VornCryptoServices::doLfSyncDecrypt(withExtra, secret, "HmacSHA256", CBC, 128, std::u16string(u"AB"), 5,
                                                  "UTF-8"),
              FOX);
}

TEST_F(VornCryptoServicesProtection, NullRulesAndShortHmacKeys) {
    const Bytes secret = ascii("k");
    // Null secret fails first, even for null data.
    EXPECT_EQ(messageOf([] {
                  VornCryptoServices::doUkpSessionEncryptMessage(std::nullopt, std::nullopt, "HmacSHA256", CBC, 128, 1, "UTF-8");
              }),
              CoreErrors::UNSUPPORTED_FEATURE);
    // With a valid secret, null data gives null on encryption, as in symmetricEncrypt, but an
    // error on decryption.
    EXPECT_FALSE(VornCryptoServices::doUkpSessionEncryptMessage(std::nullopt, secret, "HmacSHA256", CBC, 128, 1, "UTF-8")
                     .has_value());
    EXPECT_EQ(messageOf([&] {
                  VornCryptoServices::doUkpSessionDecryptMessage(std::nullopt, secret, "HmacSHA256", CBC, 128, 1, "UTF-8");
              }),
              CoreErrors::CRYPTO_ERR);
    // HmacSHA1 gives 20 bytes; a 256-bit AES key gets 12 zero bytes appended.
    EXPECT_EQ(toHex(*VornCryptoServices::doLocalEncrypt(FOX, secret, "HmacSHA1", "AES/ECB/PKCS5Padding", 256, "UTF-8",
                                                        secret)),
              toHex(vector("symmetric.sha1Ecb")));
}

TEST_F(VornCryptoServicesProtection, LabelCodingAppliesToExtraCharacters) {
    // The charset decides which bytes enter the derivation, so two sides with different charsets
    // would get different results for the same text. U+00E9 is 11101001 in binary; UTF-8 splits it
    // into 110 00011 and 10 101001, which is C3 A9.
    EXPECT_EQ(TextEncoding::encode(u"A\u00e9", "UTF-8"), (Bytes{'A', 0xC3, 0xA9}));
    EXPECT_EQ(TextEncoding::encode(u"A\u00e9", "ISO-8859-1"), (Bytes{'A', 0xE9}));
    // A character outside the charset turns into '?' and raises no error, so different characters
    // can end up as the same byte.
    EXPECT_EQ(TextEncoding::encode(u"A\u00e9", "US-ASCII"), (Bytes{'A', '?'}));
    // Plain "UTF-16" writes a big-endian byte order mark first, so even one character takes four
    // bytes.
    EXPECT_EQ(TextEncoding::encode(u"A", "UTF-16"), (Bytes{0xFE, 0xFF, 0x00, 'A'}));
    EXPECT_THROW(TextEncoding::encode(u"A", "EBCDIC-nope"), IllegalArgumentException);
}

}  // namespace
}  // namespace vorn
