/*
 * Checks the list of algorithm names in CryptoCodes and the ways between a constant and its name.
 * One test fixes the names by position, and the others go from constant to name with getValue(),
 * from text to constant with create(), and compare both with valueEquals(). Text is matched as a
 * whole and without regard to ASCII case. A miss in create() ends at CC_UNKNOWN, which has no
 * name, while CC_NONE is a separate constant with the name "none".
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "vocabulary/crypto/CryptoCodes.h"
#include "ResultEnumTestSupport.h"

namespace vorn {
namespace {

// Evaluated while compiling, so a violation stops the build before a test can run.
static_assert(!testing::TakesNullPointer<CryptoCodes>);

TEST(CryptoCodesTest, ListShape) {
    const auto all = CryptoCodes::values();
    ASSERT_EQ(all.size(), 46u);
    EXPECT_EQ(all.front(), CryptoCodes::CC_UNKNOWN);
    EXPECT_EQ(all.back(), CryptoCodes::CC_NONE);
    // An absent name, not a text such as "unknown"; callers have to test the optional before using
    // it.
    EXPECT_FALSE(CryptoCodes(CryptoCodes::CC_UNKNOWN).getValue().has_value());
    EXPECT_EQ(CryptoCodes(CryptoCodes::CC_SC_AES).toString(), "CC_SC_AES");
    // Ordinals 32 and 33 are neighbours: the TLS premaster name is the last entry before the
    // curves begin.
    EXPECT_EQ(CryptoCodes(CryptoCodes::CC_ECC_P_224).ordinal(), 33);
    EXPECT_EQ(CryptoCodes(CryptoCodes::CC_SC_TLS_PREMASTER).ordinal(), 32);
}

TEST(CryptoCodesTest, NamesInDeclarationOrder) {
    const std::optional<std::string_view> names[] = {
        std::nullopt, "SHA1", "SHA-1", "MD5", "MD-5", "SHA-224", "SHA-224", "SHA256", "SHA-256", "SHA384",
        "SHA-384", "SHA512", "SHA-512", "HmacSHA1", "HmacSHA256", "HmacSHA384", "HmacSHA512", "DES",
        "DESede", "AES", "ECB", "CBC", "GCM", "PKCS5Padding", "PKCS1Padding", "NoPadding", "DSA", "RSA",
        "EC", "ECDSA", "DH", "ECDH", "TlsPremasterSecret", "secp224r1", "sect233r1", "sect233k1",
        "secp256r1", "sect283r1", "sect283k1", "secp384r1", "sect409r1", "sect409k1", "secp521r1",
        "sect571r1", "sect571k1", "none"};
    const auto all = CryptoCodes::values();
    // names is indexed with positions of the library's list, so unequal lengths must end the test
    // here. The list and the array both have 46 entries, from the missing name at 0 to "none" at
    // 45.
    ASSERT_EQ(all.size(), std::size(names));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(std::string(all[i].name()));
        EXPECT_EQ(all[i].getValue(), names[i]);
    }
}

// The pair passed to the helper holds ordinals: the later holder of the repeated name, then the
// constant that create() returns in its place. Another repeated name would need another pair.
TEST(CryptoCodesTest, EveryNameMapsBackIgnoringCase) {
    // The hyphenated SHA-224 is carried twice; the first constant wins.
    testing::expectEveryValueMapsBack<CryptoCodes>(
        [](CryptoCodes c) { return c.getValue(); },
        {{CryptoCodes(CryptoCodes::CC_HASH_SHA_224).ordinal(), CryptoCodes(CryptoCodes::CC_HASH_SHA224).ordinal()}});
}

TEST(CryptoCodesTest, CreateCases) {
    struct Row {
        const char* name;
        std::optional<std::string_view> text;
        CryptoCodes expected;
    } rows[] = {
        // case folding
        {"lower case", "aes", CryptoCodes::CC_SC_AES},
        {"mixed case", "aEs", CryptoCodes::CC_SC_AES},
        {"capital R in a curve", "secp256R1", CryptoCodes::CC_ECC_P_256},
        {"hmac upper", "HMACSHA256", CryptoCodes::CC_HMAC_SHA256},
        // the two spellings of the digests
        {"SHA-224 goes to the first holder", "SHA-224", CryptoCodes::CC_HASH_SHA224},
        {"SHA224 is not in the list", "SHA224", CryptoCodes::CC_UNKNOWN},
        {"SHA256", "SHA256", CryptoCodes::CC_HASH_SHA256},
        {"SHA-256", "SHA-256", CryptoCodes::CC_HASH_SHA_256},
        {"MD-5", "md-5", CryptoCodes::CC_HASH_MD_5},
        // fallbacks
        {"absent", std::nullopt, CryptoCodes::CC_UNKNOWN},
        {"empty", "", CryptoCodes::CC_UNKNOWN},
        {"leading blank is kept", " AES", CryptoCodes::CC_UNKNOWN},
        {"trailing blank is kept", "AES ", CryptoCodes::CC_UNKNOWN},
        {"constant names are not matched", "CC_SC_AES", CryptoCodes::CC_UNKNOWN},
        {"whole transformation", "AES/CBC/PKCS5Padding", CryptoCodes::CC_UNKNOWN},
        {"non-ASCII letter is compared exactly", "DESed\xC3\xA9", CryptoCodes::CC_UNKNOWN},
        // the explicit "no algorithm"
        {"none", "none", CryptoCodes::CC_NONE},
        {"NONE", "NONE", CryptoCodes::CC_NONE},
    };
    // The digest spellings are separate constants, not aliases: "SHA256" and "SHA-256" each return
    // their own. SHA-224 differs, as both of its constants carry the hyphenated name and "SHA224"
    // is found nowhere.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CryptoCodes::create(row.text), row.expected);
    }
}

TEST(CryptoCodesTest, NamedChoicesCarryTheProviderNames) {
    // The constants other layers branch on, with the names the provider knows.
    struct Row {
        CryptoCodes constant;
        std::string_view value;
    } rows[] = {
        {CryptoCodes::CC_NONE, "none"},       {CryptoCodes::CC_SC_DES, "DES"},
        {CryptoCodes::CC_SC_3DES, "DESede"},  {CryptoCodes::CC_SC_AES, "AES"},
        {CryptoCodes::CC_MODE_CBC, "CBC"},    {CryptoCodes::CC_MODE_GCM, "GCM"},
        {CryptoCodes::CC_AC_EC, "EC"},        {CryptoCodes::CC_AC_ECDSA, "ECDSA"},
        {CryptoCodes::CC_KA_DH, "DH"},        {CryptoCodes::CC_KA_ECDH, "ECDH"},
        {CryptoCodes::CC_ECC_K_571, "sect571k1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.constant.name()));
        // An optional is compared with a plain string view here, so a constant that had lost its
        // name would fail rather than match.
        EXPECT_EQ(row.constant.getValue(), row.value);
    }
}

// Asks about one given constant instead of searching the list, and so the order of the constants
// plays no part. CC_HASH_SHA_224 accepts "sha-224", although create() gives CC_HASH_SHA224 for the
// same text. An absent text equals no constant, not even CC_NONE.
TEST(CryptoCodesTest, ValueEqualsComparesLikeCreate) {
    struct Row {
        const char* name;
        CryptoCodes constant;
        std::optional<std::string_view> text;
        bool equal;
    } rows[] = {
        {"exact", CryptoCodes::CC_KA_ECDH, "ECDH", true},
        {"other case", CryptoCodes::CC_KA_ECDH, "ecdh", true},
        {"second holder of SHA-224 still matches", CryptoCodes::CC_HASH_SHA_224, "sha-224", true},
        {"prefix only", CryptoCodes::CC_KA_DH, "DH/x", false},
        {"blank kept", CryptoCodes::CC_NONE, "none ", false},
        {"absent text", CryptoCodes::CC_NONE, std::nullopt, false},
        {"unknown has no name", CryptoCodes::CC_UNKNOWN, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.constant.valueEquals(row.text), row.equal);
    }
}

}  // namespace
}  // namespace vorn
