#include <gtest/gtest.h>

#include <type_traits>

#include "ConstantSetTestSupport.h"
#include "vocabulary/crypto/AsymmetricKeyAlgorithm.h"
#include "vocabulary/crypto/CipherTransformation.h"
#include "vocabulary/crypto/CryptoCodes.h"
#include "vocabulary/crypto/ECGenParameterSpec.h"
#include "vocabulary/crypto/HashAlgorithm.h"
#include "vocabulary/crypto/HmacAlgorithm.h"
#include "vocabulary/crypto/KeyAgreementAlgorithm.h"
#include "vocabulary/crypto/SessionCipherTransformation.h"
#include "vocabulary/crypto/SignatureAlgorithm.h"
#include "vocabulary/crypto/TextCoding.h"

namespace vorn {
namespace {

using namespace constanttest;  // NOLINT: the table vocabulary of these tests

using Cipher = CipherTransformation;
using Session = SessionCipherTransformation;
using Agreement = KeyAgreementAlgorithm;
using Asymmetric = AsymmetricKeyAlgorithm;
using Hmac = HmacAlgorithm;
using Hash = HashAlgorithm;
using Signature = SignatureAlgorithm;
using Curve = ECGenParameterSpec;

constexpr Row<Cipher> kCipher[] = {
    {Cipher::NONE, fixed("NONE"), fixed("NONE")},
    {Cipher::RSA, fixed("RSA"), fixed("RSA")},
    {Cipher::RSA_NONE_NOPADDING, chosen, chosen},
    {Cipher::RSA_ECB_PKCS1, chosen, fixed("RSA/ECB/PKCS1PADDING")},
    {Cipher::DESEDE, chosen, fixed("DESede")},
    {Cipher::DESEDE_ECB_PKCS5, chosen, chosen},
    {Cipher::AES_ECB_PKCS5, chosen, chosen},
    {Cipher::DES_ECB_PKCS5, chosen, chosen},
};
constexpr Row<Session> kSession[] = {
    {Session::NONE, fixed("NONE"), fixed("NONE")},
    {Session::AES_CBC_PKCS5, chosen, fixed("AES/CBC/PKCS5Padding")},
    {Session::AES_ECB_PKCS5, chosen, chosen},
    {Session::AES_GCM_NOPADDING, chosen, chosen},
    {Session::DESEDE, chosen, fixed("DESede")},
    {Session::DESEDE_CBC_PKCS5, chosen, chosen},
    {Session::DES_CBC_PKCS5, chosen, chosen},
};
constexpr Row<Agreement> kAgreement[] = {
    {Agreement::NONE, fixed("NONE"), fixed("NONE")},
    {Agreement::DIFFIE_HELLMAN, chosen, chosen},
    {Agreement::EC_DIFFIE_HELLMAN, chosen, chosen},
    {Agreement::EC_DIFFIE_HELLMAN_COFACTOR, chosen, chosen},
    {Agreement::EC_MQV, chosen, chosen},
    {Agreement::CURVE_25519, chosen, chosen},
    {Agreement::CURVE_448, chosen, chosen},
};
constexpr Row<Asymmetric> kAsymmetric[] = {
    {Asymmetric::NONE, fixed("NONE"), fixed("NONE")},
    {Asymmetric::RSA, fixed("RSA"), fixed("RSA")},
    {Asymmetric::DSA, fixed("DSA"), fixed("DSA")},
    {Asymmetric::EC, fixed("EC"), fixed("EC")},
    {Asymmetric::ECDSA, fixed("ECDSA"), fixed("ECDSA")},
    {Asymmetric::EdDSA, chosen, chosen},
};
constexpr Row<Hmac> kHmac[] = {
    {Hmac::HMAC_SHA1, chosen, fixed("HmacSHA1")},
    {Hmac::HMAC_SHA256, chosen, fixed("HmacSHA256")},
    {Hmac::HMAC_SHA384, chosen, fixed("HmacSHA384")},
    {Hmac::HMAC_SHA512, chosen, fixed("HmacSHA512")},
};
constexpr Row<Hash> kHash[] = {
    {Hash::NONE, fixed("NONE"), fixed("")},
    {Hash::MD5, fixed("MD5"), fixed("MD5")},
    {Hash::SHA_1, chosen, fixed("SHA-1")},
    {Hash::SHA_256, chosen, fixed("SHA256")},
    {Hash::SHA_224, chosen, fixed("SHA-224")},
    {Hash::SHA_384, chosen, fixed("SHA-384")},
    {Hash::SHA_512, chosen, fixed("SHA-512")},
};
constexpr Row<Signature> kSignature[] = {
    {Signature::NONE, fixed("NONE"), fixed("NONE")},
    {Signature::SHA1_WITH_RSA, chosen, chosen},
    {Signature::SHA256_WITH_RSA, chosen, chosen},
    {Signature::SHA384_WITH_RSA, chosen, chosen},
    {Signature::SHA512_WITH_RSA, chosen, chosen},
    {Signature::SHA1_WITH_ECDSA, chosen, chosen},
    {Signature::SHA256_WITH_ECDSA, chosen, chosen},
    {Signature::SHA384_WITH_ECDSA, chosen, chosen},
    {Signature::HMAC_SHA256, chosen, fixed("HmacSHA256")},
    {Signature::SHA512_WITH_ECDSA, chosen, chosen},
    {Signature::SHA1_WITH_DSA, chosen, chosen},
    {Signature::SHA256_WITH_DSA, chosen, chosen},
};
constexpr Row<Curve> kCurve[] = {
    {Curve::NONE, fixed("NONE"), fixed("NONE")},
    {Curve::CC_ECC_P_224, fixed("CC_ECC_P_224"), fixed("P-224")},
    {Curve::CC_ECC_B_233, fixed("CC_ECC_B_233"), fixed("B-233")},
    {Curve::CC_ECC_K_233, fixed("CC_ECC_K_233"), fixed("K-233")},
    {Curve::CC_ECC_P_256, fixed("CC_ECC_P_256"), fixed("P-256")},
    {Curve::CC_ECC_B_283, fixed("CC_ECC_B_283"), fixed("B-283")},
    {Curve::CC_ECC_K_283, fixed("CC_ECC_K_283"), fixed("K-283")},
    {Curve::CC_ECC_P_384, fixed("CC_ECC_P_384"), fixed("P-384")},
    {Curve::CC_ECC_P_521, fixed("CC_ECC_P_521"), fixed("P-521")},
    {Curve::CC_ECC_X962_P_256, chosen, chosen},
};
// The second strings are all fixed: the SEC 2 names, and the X9.62 name last.
constexpr const char* kCurveSecondStrings[] = {"NONE",      "secp224r1", "sect233r1", "sect233k1", "secp256r1",
                                               "sect283r1", "sect283k1", "secp384r1", "secp521r1", "prime256v1"};
constexpr Row<TextCoding> kTextCoding[] = {
    {TextCoding::UTF8, fixed("UTF8"), fixed("UTF-8")},
    {TextCoding::UTF16BE, chosen, fixed("UTF-16BE")},
};

const bool kRegistered = constanttest::registerSet<Cipher>("CipherTransformation", kCipher) &&
                         constanttest::registerSet<Session>("SessionCipherTransformation", kSession) &&
                         constanttest::registerSet<Agreement>("KeyAgreementAlgorithm", kAgreement) &&
                         constanttest::registerSet<Asymmetric>("AsymmetricKeyAlgorithm", kAsymmetric) &&
                         constanttest::registerSet<Hmac>("HmacAlgorithm", kHmac) &&
                         constanttest::registerSet<Hash>("HashAlgorithm", kHash) &&
                         constanttest::registerSet<Signature>("SignatureAlgorithm", kSignature) &&
                         constanttest::registerSet<Curve>("ECGenParameterSpec", kCurve) &&
                         constanttest::registerSet<TextCoding>("TextCoding", kTextCoding);

static_assert(std::is_base_of_v<Valuable, Cipher> && std::is_base_of_v<Valuable, Session> &&
              std::is_base_of_v<Valuable, Agreement> && std::is_base_of_v<Valuable, Asymmetric> &&
              std::is_base_of_v<Valuable, Hmac> && std::is_base_of_v<Valuable, Hash> &&
              std::is_base_of_v<Valuable, Signature> && std::is_base_of_v<Valuable, Curve> &&
              std::is_base_of_v<Valuable, TextCoding>);

// Every algorithm-name set: its table, its text form (the value string) and
// getValue, and lookup by exact name only.
template <class E>
void expectAlgorithmSet(std::span<const Row<E>> rows) {
    constanttest::expectConstantSet<E>(kRegistered, rows, Text::Value);
    for (const auto& row : rows) {
        EXPECT_EQ(E(row.constant).getValue(), E(row.constant).toString());
    }
}

TEST(AlgorithmNameSetsTest, CipherTransformation) { expectAlgorithmSet<Cipher>(kCipher); }
TEST(AlgorithmNameSetsTest, SessionCipherTransformation) { expectAlgorithmSet<Session>(kSession); }
TEST(AlgorithmNameSetsTest, KeyAgreementAlgorithm) { expectAlgorithmSet<Agreement>(kAgreement); }
TEST(AlgorithmNameSetsTest, AsymmetricKeyAlgorithm) { expectAlgorithmSet<Asymmetric>(kAsymmetric); }
TEST(AlgorithmNameSetsTest, HmacAlgorithm) { expectAlgorithmSet<Hmac>(kHmac); }
TEST(AlgorithmNameSetsTest, HashAlgorithm) { expectAlgorithmSet<Hash>(kHash); }
TEST(AlgorithmNameSetsTest, SignatureAlgorithm) { expectAlgorithmSet<Signature>(kSignature); }
TEST(AlgorithmNameSetsTest, TextCoding) { expectAlgorithmSet<TextCoding>(kTextCoding); }

TEST(AlgorithmNameSetsTest, ECGenParameterSpecWithSecondStrings) {
    expectAlgorithmSet<Curve>(kCurve);
    const auto table = Curve::table();
    ASSERT_EQ(table.size(), std::size(kCurveSecondStrings));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].secondValue, kCurveSecondStrings[i]) << table[i].name;
    }
}

TEST(AlgorithmNameSetsTest, CurveNamesAreThoseOfCryptoCodes) {
    for (const Curve c : Curve::values()) {
        if (c == Curve::NONE || c == Curve::CC_ECC_X962_P_256) {
            continue;
        }
        bool found = false;
        for (const CryptoCodes code : CryptoCodes::values()) {
            found = found || code.name() == c.name();
        }
        EXPECT_TRUE(found) << c.name();
    }
}

TEST(AlgorithmNameSetsTest, OddValueStrings) {
    // NONE of the digests is the empty text; SHA256 alone has no hyphen.
    EXPECT_EQ(Hash(Hash::NONE).toString(), "");
    EXPECT_EQ(Hash(Hash::SHA_256).toString(), "SHA256");
    EXPECT_EQ(Hash(Hash::SHA_1).toString(), "SHA-1");
    EXPECT_EQ(Cipher(Cipher::RSA_ECB_PKCS1).toString(), "RSA/ECB/PKCS1PADDING");
    EXPECT_EQ(Session(Session::AES_CBC_PKCS5).toString(), "AES/CBC/PKCS5Padding");
}

TEST(AlgorithmNameSetsTest, LookupExamples) {
    // "NONE" is a name in seven of the sets but not in the HMAC and coding sets.
    EXPECT_EQ(nameOf(Cipher::byName("NONE")), "NONE");
    EXPECT_EQ(nameOf(Hash::byName("NONE")), "NONE");
    EXPECT_EQ(nameOf(Curve::byName("NONE")), "NONE");
    EXPECT_EQ(nameOf(Hmac::byName("NONE")), std::nullopt);
    EXPECT_EQ(nameOf(TextCoding::byName("NONE")), std::nullopt);
    // "RSA" is the second constant of both sets that have it.
    EXPECT_EQ(Cipher::byName("RSA")->ordinal(), 1);
    EXPECT_EQ(Asymmetric::byName("RSA")->ordinal(), 1);
    EXPECT_EQ(nameOf(Cipher::byName("rsa")), std::nullopt);
    EXPECT_EQ(nameOf(Cipher::byName("RSA/ECB/PKCS1PADDING")), std::nullopt);
    // The coding is found by its name, not by its string.
    EXPECT_EQ(TextCoding::byName("UTF8")->toString(), "UTF-8");
    EXPECT_EQ(nameOf(TextCoding::byName("UTF-8")), std::nullopt);
    EXPECT_EQ(nameOf(Hash::byName("SHA256")), std::nullopt);
}

}  // namespace
}  // namespace vorn
