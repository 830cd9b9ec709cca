/*
 * Checks the digest, HMAC, check digit, hex, random and MAC comparison helpers of
 * VornCryptoServices, along with its Diffie-Hellman parameters, largely against literal values.
 * Published vectors run from one table, where the algorithm name decides between doDigest and
 * doHmac. The last test swaps the random provider for ScriptRandom, so that uniformBelow sees
 * known draws. That provider is shared state, so the test has to remove the script again before it
 * draws real random numbers.
 */
#include <gtest/gtest.h>

#include <deque>
#include <regex>
#include <set>

#include "TestHex.h"
#include "crypto/CryptoAdapter.h"
#include "crypto/errors/NoSuchAlgorithmException.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

using test::ascii;
using test::hex;
using test::toHex;

// The test picks digest or HMAC by the algorithm name, not by the key, so a key given in a digest
// row would be ignored.
struct DigestRow {
    const char* name;
    const char* algorithm;  // a digest name or an Hmac name
    Bytes key;              // empty: a plain digest
    Bytes data;
    const char* expected;
};

// FIPS 180-4 example digests and RFC 4231 HMAC test cases 1, 2 and 6.
TEST(VornCryptoServicesDigest, PublishedVectors) {
    const Bytes abc = ascii("abc");
    const Bytes two = ascii("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
    const Bytes key20(20, 0x0b);
    // At 131 bytes the key is longer than the 64-byte block of SHA-256, so HMAC has to hash it
    // down before use.
    const Bytes key131(131, 0xaa);
    const Bytes hiThere = ascii("Hi There");
    const Bytes jefe = ascii("Jefe");
    const Bytes what = ascii("what do ya want for nothing?");
    const Bytes large = ascii("Test Using Larger Than Block-Size Key - Hash Key First");
    const DigestRow rows[] = {
        // digests, both spellings of the profiles
        {"sha1 abc", "SHA1", {}, abc, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha-1 two blocks", "SHA-1", {}, two, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"sha-224 abc", "SHA-224", {}, abc, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {"sha256 abc", "SHA256", {}, abc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha-256 two blocks", "SHA-256", {}, two,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"sha-384 abc", "SHA-384", {}, abc,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {"sha512 abc", "SHA512", {}, abc,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
         "454d4423643ce80e2a9ac94fa54ca49f"},
        {"sha-256 empty", "SHA-256", {}, {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        // RFC 4231 case 1
        {"hmac-sha256 case 1", "HmacSHA256", key20, hiThere,
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"hmac-sha384 case 1", "HmacSHA384", key20, hiThere,
         "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6"},
        {"hmac-sha512 case 1", "HmacSHA512", key20, hiThere,
         "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4"
         "be9d914eeb61f1702e696c203a126854"},
        // RFC 4231 case 2 (short key)
        {"hmac-sha256 case 2", "HmacSHA256", jefe, what,
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        // RFC 4231 case 6 (key longer than a block)
        {"hmac-sha256 case 6", "HmacSHA256", key131, large,
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        // RFC 2202 case 1 for HMAC-SHA1
        {"hmac-sha1 rfc2202", "HmacSHA1", key20, hiThere, "b617318655057264e28bc0b6fb378c8ef146be00"},
        // name case is not significant
        {"hmacsha256 lower case", "hmacsha256", jefe, what,
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    };
    for (const DigestRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string alg = row.algorithm;
        // A name longer than four characters that starts with h in either case goes to doHmac, so
        // "hmacsha256" does and "SHA-256" does not. A digest whose own name starts with H could
        // not be added to the table without changing this.
        const bool mac = alg.size() > 4 && (alg[0] == 'H' || alg[0] == 'h');
        // doDigest returns an optional that is empty only for absent data in these tests; the rows
        // always carry data, if only zero bytes of it, so it can be dereferenced.
        const Bytes out = mac ? VornCryptoServices::doHmac(row.key, row.data, alg)
                              : *VornCryptoServices::doDigest(row.data, alg);
        EXPECT_EQ(toHex(out), row.expected);
    }
}

TEST(VornCryptoServicesDigest, NullAndTwoPartRules) {
    EXPECT_FALSE(VornCryptoServices::doDigest(std::nullopt, "SHA-256").has_value());
    // Absent data is answered before the name is looked up, so even an unknown digest gives an
    // empty result here and no exception.
    EXPECT_FALSE(VornCryptoServices::doDigest(std::nullopt, "no such digest").has_value());
    const Bytes a = ascii("ab");
    const Bytes b = ascii("c");
    EXPECT_EQ(VornCryptoServices::newFileDigest("SHA-256", a, std::nullopt), *VornCryptoServices::doDigest(a, "SHA-256"));
    // The two parts are hashed as one run of bytes with nothing between them: "ab" and "c" must
    // give the digest of "abc".
    EXPECT_EQ(VornCryptoServices::newFileDigest("SHA-256", a, b), *VornCryptoServices::doDigest(ascii("abc"), "SHA-256"));
    EXPECT_THROW(VornCryptoServices::doDigest(a, "SHA-999"), NoSuchAlgorithmException);
    EXPECT_THROW(VornCryptoServices::doHmac(std::nullopt, a, "HmacSHA256"), IllegalArgumentException);
    EXPECT_THROW(VornCryptoServices::doHmac(a, a, "HmacNothing"), NoSuchAlgorithmException);
    // A secret key is never empty.
    EXPECT_THROW(VornCryptoServices::doHmac(Bytes(), a, "HmacSHA256"), IllegalArgumentException);
}

TEST(VornCryptoServicesDigest, SingleDesComesFromTheLegacyProvider) {
    const CryptoAdapter::Transformation t = CryptoAdapter::parseTransformation("DES/CBC/PKCS5Padding");
    // OpenSSL 3 keeps single DES in its legacy provider, so this lookup fails unless that provider
    // has been loaded.
    EXPECT_NE(CryptoAdapter::cipher(t, 8), nullptr);
}

TEST(VornCryptoServicesChecks, LuhnDigits) {
    struct Row {
        std::int64_t number;
        std::int32_t count;
        std::int32_t expected;
    };
    // Doubling starts at the rightmost digit, and a doubled value above 9 loses 9. For 18, the 8
    // becomes 16 and then 7, adding 1 gives 8, and 10 - 8 = 2. A sum that is already a multiple of
    // ten gives 0, not 10, as the row for 0 shows.
    const Row rows[] = {{18, 2, 2}, {7, 1, 5}, {999, 3, 3}, {0, 6, 0}, {123456, 0, 0}, {5419896, 8, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.number) + "/" + std::to_string(row.count));
        EXPECT_EQ(VornCryptoServices::calcChecksum(row.number, row.count), row.expected);
    }
    // Only the lowest `count` digits count.
    EXPECT_EQ(VornCryptoServices::calcChecksum(7999, 3), VornCryptoServices::calcChecksum(999, 3));
}

TEST(VornCryptoServicesChecks, HexDigitsAndPowers) {
    EXPECT_EQ(VornCryptoServices::digits(255, 8), "000000ff");
    EXPECT_EQ(VornCryptoServices::digits(-1, 4), "ffff");
    // Twelve digits are 48 bits, so the sign must extend past 32 bits for the leading digits to be
    // f. Digits that do not fit are cut from the left, as in the next line.
    EXPECT_EQ(VornCryptoServices::digits(-1, 12), "ffffffffffff");
    EXPECT_EQ(VornCryptoServices::digits(0x123456789, 4), "6789");
    const auto& powers = VornCryptoServices::getPowersOfTen();
    EXPECT_EQ(powers.back(), 10000000000LL);
    // With the last entry fixed at 10^10, the constant ratio pins down all the others. That last
    // entry does not fit in 32 bits, so the element type has to be wider.
    for (std::size_t i = 1; i < powers.size(); ++i) {
        EXPECT_EQ(powers[i], powers[i - 1] * 10);
    }
}

TEST(VornCryptoServicesRandom, UuidLayoutAndRandomCounts) {
    // The fixed 4 is the version digit of a random UUID, and 8, 9, a or b is what the variant bits
    // 10 leave possible in the next group.
    const std::regex layout("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string uuid = VornCryptoServices::generateUUID();
        EXPECT_TRUE(std::regex_match(uuid, layout)) << uuid;
        seen.insert(uuid);
    }
    // The set drops duplicates, so a repeated UUID would leave it with fewer than 50 entries.
    EXPECT_EQ(seen.size(), 50U);
    EXPECT_TRUE(VornCryptoServices::generateRandom(0).empty());
    EXPECT_EQ(VornCryptoServices::generateRandom(33).size(), 33U);
    EXPECT_NE(VornCryptoServices::generateRandom(16), VornCryptoServices::generateRandom(16));
}

TEST(VornCryptoServicesDigest, MacComparisonIsExactAndRejectsAbsence) {
    EXPECT_TRUE(VornCryptoServices::isMacEqual(Bytes{1, 2, 3}, Bytes{1, 2, 3}));
    EXPECT_FALSE(VornCryptoServices::isMacEqual(Bytes{1, 2, 3}, Bytes{1, 2, 4}));
    EXPECT_FALSE(VornCryptoServices::isMacEqual(Bytes{1, 2, 3}, Bytes{1, 2}));
    // Two absent MACs do not count as equal, so a caller that lost both values cannot take that
    // for a match.
    EXPECT_FALSE(VornCryptoServices::isMacEqual(std::nullopt, std::nullopt));
}

TEST(VornCryptoServicesDh, SkipModulusIsASafePrime) {
    const BigInteger& p = VornCryptoServices::getDhModulus();
    EXPECT_EQ(p.bitLength(), 1024);
    BnCtx ctx(BN_CTX_new());
    // BN_check_prime gives 1 for a probable prime, 0 for a composite and -1 on error, so comparing
    // with 1 also catches a failed check.
    EXPECT_EQ(BN_check_prime(p.get(), ctx.get(), nullptr), 1);
    BigInteger q;
    // Shifting the odd p right by one drops its lowest bit and leaves q = (p - 1) / 2. If q is
    // prime as well, the group modulo p has no small subgroups apart from the one of order 2.
    ASSERT_EQ(BN_rshift1(q.get(), p.get()), 1);
    EXPECT_EQ(BN_check_prime(q.get(), ctx.get(), nullptr), 1);
    EXPECT_EQ(VornCryptoServices::getDhGenerator().toString(), "2");
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Random bytes from a script; zeros once it is used up.
class ScriptRandom : public RandomProvider {
public:
    explicit ScriptRandom(std::vector<std::uint8_t> script)
        : RandomProvider("Script", 1.0, "test"), script_(std::make_shared<std::deque<std::uint8_t>>(script.begin(), script.end())) {}
    // Any algorithm name gets the same script. The queue is shared, not copied, so a generator
    // made later carries on where the earlier one stopped.
    std::unique_ptr<SecureRandomSpi> newSecureRandom(std::string_view) const override {
        return std::make_unique<Spi>(script_);
    }

private:
    class Spi : public SecureRandomSpi {
    public:
        explicit Spi(std::shared_ptr<std::deque<std::uint8_t>> script) : script_(std::move(script)) {}
        void engineSetSeed(const OptBytes&) override {}
        void engineNextBytes(std::span<std::uint8_t> out) override {
            // Bytes are taken from the front one at a time, so one request may straddle the end of
            // the script: its remaining part is filled with zeros.
            for (auto& b : out) {
                b = script_->empty() ? 0 : script_->front();
                if (!script_->empty()) {
                    script_->pop_front();
                }
            }
        }
        // Seeds are zeros of the requested length and use up nothing of the script.
        Bytes engineGenerateSeed(std::int32_t count) override { return Bytes(static_cast<std::size_t>(count)); }

    private:
        std::shared_ptr<std::deque<std::uint8_t>> script_;
    };
    std::shared_ptr<std::deque<std::uint8_t>> script_;
};

TEST(VornCryptoServicesRandom, UniformBelowDrawsAgainInTheBiasedPart) {
    // For n = 3, 2^64 mod 3 = 1: a draw of 0 would make 0 the likeliest result.
    VornCryptoServices::setRandomProvider(std::make_shared<ScriptRandom>(
        std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}));
    // The first eight bytes make the draw 0, which is below the limit of 1 and is thrown away. The
    // next eight hold the 5, and 5 mod 3 = 2. Without the second draw the result would be 0.
    EXPECT_EQ(VornCryptoServices::uniformBelow(3), 2u);
    VornCryptoServices::setRandomProvider(std::make_shared<ScriptRandom>(
        std::vector<std::uint8_t>(16, 0xFF)));
    EXPECT_EQ(VornCryptoServices::uniformBelow(1), 0u);
    // 2^64 mod n is 1 here, so the draw of 2^64 - 1 is accepted and leaves no remainder. The
    // script needs bytes for this call as well as the one before: a draw of 0 from a used-up
    // script would be rejected.
    EXPECT_EQ(VornCryptoServices::uniformBelow(UINT64_MAX), 0u);  // a draw equal to n gives 0
    // Without this, later random values in the process would come from the used-up script and be
    // all zeros.
    VornCryptoServices::setRandomProvider(nullptr);
    EXPECT_THROW(VornCryptoServices::uniformBelow(0), IllegalArgumentException);
    for (int i = 0; i < 100; ++i) {
        EXPECT_LT(VornCryptoServices::uniformBelow(16), 16u);
    }
}

}  // namespace
}  // namespace vorn
