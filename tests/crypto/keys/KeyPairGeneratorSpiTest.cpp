/*
 * Tests both ways the RSA key pair generator gets a pair: from the device through the manager in
 * RSAManager::ref, and in software when there is no manager or it gives no usable pair.
 * FakeRSAManager plays the device and hands out key text made beforehand; pkcs1 makes that text
 * from software keys, so the wrapped result can be compared byte for byte. The fixture installs a
 * logger that records the generator's debug lines. Logger and manager are process-wide, so
 * TearDown clears both after each test.
 */
#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/x509.h>

#include "TestHex.h"
#include "crypto/CryptoAdapter.h"
#include "crypto/errors/InvalidAlgorithmParameterException.h"
#include "crypto/keys/KeyPairGeneratorSpi.h"
#include "crypto/keys/RSAKeyGenParameterSpec.h"
#include "foundation/text/Base64.h"
#include "foundation/log/ILog.h"
#include "foundation/log/Log.h"
#include "platform/devices/RSAManager.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

// Collects the debug lines of one tag.
class LineLog : public ILog {
public:
    std::vector<std::string> lines;
    void d(LogText tag, LogText message) override {
        // The tests compare the whole list of lines, so a line under another tag would break them.
        if (tag.orNull() == "KeyPairGenerator") {
            lines.emplace_back(message.orNull());
        }
    }
    void v(LogText, LogText) override {}
    void v(LogText, LogText, const std::exception*) override {}
    void d(LogText, LogText, const std::exception*) override {}
    void i(LogText, LogText) override {}
    void i(LogText, LogText, const std::exception*) override {}
    void w(LogText, LogText) override {}
    void w(LogText, LogText, const std::exception*) override {}
    void e(LogText, LogText) override {}
    void e(LogText, LogText, const std::exception*) override {}
    void v(LogText) override {}
    void v(LogText, const std::exception*) override {}
    void d(LogText) override {}
    void d(LogText, const std::exception*) override {}
    void i(LogText) override {}
    void i(LogText, const std::exception*) override {}
    void w(LogText) override {}
    void w(LogText, const std::exception*) override {}
    void e(LogText) override {}
    void e(LogText, const std::exception*) override {}
};

// A device key store handing out keys made beforehand (PKCS#1, Base64).
class FakeRSAManager : public RSAManager {
public:
    std::map<int, std::pair<std::string, std::string>> keys;  // bits -> private, public
    std::vector<int> requests;
    // Size of the last request; it chooses the key both getters return. At 0, or at a size with no
    // entry, they return nothing.
    int current = 0;
    bool isSupported() override { return true; }
    bool generateKeyPair(std::int32_t bits) override {
        requests.push_back(bits);
        current = bits;
        // Reports success even if no key of that size is held, which lets a test present a device
        // that agrees but exports nothing.
        return true;
    }
    std::optional<std::string> getPrivateKey() override {
        auto it = keys.find(current);
        return it == keys.end() ? std::nullopt : std::optional<std::string>(it->second.first);
    }
    std::optional<std::string> getPublicKey() override {
        auto it = keys.find(current);
        return it == keys.end() ? std::nullopt : std::optional<std::string>(it->second.second);
    }
};

// PKCS#1 forms of an RSA key, as the device exports them.
std::pair<Bytes, Bytes> pkcs1(EVP_PKEY* key) {
    const Bytes spki = CryptoAdapter::encodePublicKey(key);
    const Bytes pkcs8 = CryptoAdapter::encodePrivateKey(key);
    // Both wrappers end with a fixed-size header before the PKCS#1 body:
    // SPKI: the BIT STRING content after its unused-bits byte; PKCS#8: the OCTET STRING.
    const unsigned char* p = spki.data();
    // d2i moves the pointer it is given past what it has read, hence the separate p.
    X509_PUBKEY* pub = d2i_X509_PUBKEY(nullptr, &p, static_cast<long>(spki.size()));
    const unsigned char* body = nullptr;
    int bodyLength = 0;
    X509_PUBKEY_get0_param(nullptr, &body, &bodyLength, nullptr, pub);
    // body points into pub, so it has to be copied out before pub is freed. The private part below
    // follows the same order.
    Bytes publicPkcs1(body, body + bodyLength);
    X509_PUBKEY_free(pub);
    const unsigned char* q = pkcs8.data();
    PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &q, static_cast<long>(pkcs8.size()));
    const unsigned char* privBody = nullptr;
    int privLength = 0;
    PKCS8_pkey_get0(nullptr, &privBody, &privLength, nullptr, info);
    Bytes privatePkcs1(privBody, privBody + privLength);
    PKCS8_PRIV_KEY_INFO_free(info);
    return {privatePkcs1, publicPkcs1};
}

class KeyPairGeneratorSpiTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = std::make_shared<LineLog>();
        Log::setImpl(log_);
        Log::setDebug(true);
    }
    void TearDown() override {
        // Runs even when an ASSERT ended the test body early; a manager left behind would send the
        // next test down the device path.
        RSAManager::ref.set(nullptr);
        Log::setDebug(false);
        Log::setImpl(nullptr);
    }
    std::shared_ptr<LineLog> log_;
};

TEST_F(KeyPairGeneratorSpiTest, InitializeLogsAndRefusesTinyStrength) {
    KeyPairGeneratorSpi generator;
    EXPECT_EQ(generator.getStrength(), 2048);
    generator.initialize(1024);
    EXPECT_EQ(log_->lines, (std::vector<std::string>{"initialize, strength = 1024", "... done for RSA"}));
    log_->lines.clear();
    try {
        generator.initialize(8);
        FAIL();
    } catch (const IllegalArgumentException& e) {
        EXPECT_EQ(e.getMessage(), "key strength too small");
    }
    // The first line is logged before the strength is refused, and the missing "... done" shows
    // that the call broke off. The strength from the earlier call stays in force.
    EXPECT_EQ(log_->lines, (std::vector<std::string>{"initialize, strength = 8"}));
    EXPECT_EQ(generator.getStrength(), 1024);
}

TEST_F(KeyPairGeneratorSpiTest, ParameterSetRules) {
    KeyPairGeneratorSpi generator;
    try {
        // 65536 is even, and an RSA exponent must be odd: it may share no factor with p - 1, which
        // is even.
        generator.initialize(RSAKeyGenParameterSpec(1024, BigInteger(65536)));
        FAIL();
    } catch (const IllegalArgumentException& e) {
        EXPECT_EQ(e.getMessage(), "public exponent cannot be even");
    }
    try {
        generator.initialize(AlgorithmParameterSpec());
        FAIL();
    } catch (const InvalidAlgorithmParameterException& e) {
        EXPECT_EQ(e.getMessage(), "parameter object not a RSAKeyGenParameterSpec");
    }
    generator.initialize(RSAKeyGenParameterSpec(1024, BigInteger(3)));
    const std::optional<AsymmetricKeyPair> pair = generator.generateKeyPair();
    ASSERT_TRUE(pair.has_value());
    BIGNUM* e = nullptr;
    // OpenSSL allocates the number because e is null, so it must be freed here.
    ASSERT_EQ(EVP_PKEY_get_bn_param(pair->publicKey.get(), OSSL_PKEY_PARAM_RSA_E, &e), 1);
    EXPECT_EQ(BN_get_word(e), 3U);
    BN_free(e);
}

TEST_F(KeyPairGeneratorSpiTest, SoftwarePathGivesDistinctPairsWithDefaultExponent) {
    KeyPairGeneratorSpi generator;
    generator.initialize(1024);
    log_->lines.clear();
    const std::optional<AsymmetricKeyPair> a = generator.generateKeyPair();
    const std::optional<AsymmetricKeyPair> b = generator.generateKeyPair();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(EVP_PKEY_get_bits(a->publicKey.get()), 1024);
    // EVP_PKEY_eq gives 1 for equal keys and 0 or a negative value otherwise, so the check is
    // against 1 and not for 0.
    EXPECT_NE(EVP_PKEY_eq(a->publicKey.get(), b->publicKey.get()), 1);
    BIGNUM* e = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(a->publicKey.get(), OSSL_PKEY_PARAM_RSA_E, &e), 1);
    EXPECT_EQ(BN_get_word(e), 65537U);
    BN_free(e);
    EXPECT_EQ(log_->lines, (std::vector<std::string>{"generateKeyPair", "... done", "generateKeyPair", "... done"}));
}

TEST_F(KeyPairGeneratorSpiTest, DevicePathWrapsThePkcs1KeysExactly) {
    auto fake = std::make_shared<FakeRSAManager>();
    std::map<int, std::pair<Bytes, Bytes>> raw;
    for (int bits : {512, 1024, 2048}) {
        EvpPkey key = CryptoAdapter::generateRsaKey(bits, 65537);
        raw[bits] = pkcs1(key.get());
        fake->keys[bits] = {Base64::encode(raw[bits].first), Base64::encode(raw[bits].second)};
    }
    // The device answers a 4096-bit request with a 2048-bit key, so the size of the result tells
    // later which path made it.
    fake->keys[4096] = fake->keys[2048];
    RSAManager::ref.set(fake);
    // Key size and length of the header before the PKCS#1 body. The header grows with its DER
    // length fields: for 1024 bits, 3 bytes for the outer sequence, 15 for the algorithm and 4 for
    // the bit string make 22; 512 bits need 2 + 15 + 3 = 20, and 2048 bits 4 + 15 + 5 = 24.
    const std::size_t headers[][2] = {{512, 20}, {1024, 22}, {2048, 24}};
    for (const auto& row : headers) {
        SCOPED_TRACE(row[0]);
        KeyPairGeneratorSpi generator;
        // 2048 is left to the default strength, so that row covers a generator on which initialize
        // was not called.
        if (row[0] != 2048) {
            generator.initialize(static_cast<std::int32_t>(row[0]));
        }
        const std::optional<AsymmetricKeyPair> pair = generator.generateKeyPair();
        ASSERT_TRUE(pair.has_value());
        const Bytes spki = CryptoAdapter::encodePublicKey(pair->publicKey.get());
        const Bytes& body = raw[static_cast<int>(row[0])].second;
        ASSERT_EQ(spki.size(), row[1] + body.size());
        EXPECT_TRUE(std::equal(body.begin(), body.end(), spki.begin() + static_cast<std::ptrdiff_t>(row[1])));
        // The private header has one length for all three sizes, because each private body is
        // longer than 255 bytes and so needs two length bytes: sequence 4, version 3, algorithm 15
        // and octet string 4 make 26.
        EXPECT_EQ(KeyPairGeneratorSpi::privateKeyRSA1024(raw[static_cast<int>(row[0])].first).size(),
                  26 + raw[static_cast<int>(row[0])].first.size());
        EXPECT_EQ(EVP_PKEY_eq(pair->publicKey.get(), pair->privateKey.get()), 1);
    }
    // One request per pair, and the last shows that the default of 2048 is passed on to the
    // device.
    EXPECT_EQ(fake->requests, (std::vector<int>{512, 1024, 2048}));
    // 4096 bits get the 1024-bit header: the device's pair is refused and
    // the pair is made in software.
    KeyPairGeneratorSpi big;
    big.initialize(4096);
    log_->lines.clear();
    const auto software = big.generateKeyPair();
    ASSERT_TRUE(software.has_value());
    EXPECT_EQ(EVP_PKEY_get_bits(software->publicKey.get()), 4096);
    EXPECT_EQ(log_->lines.back(), "... done");
    // No key text from the device: software again.
    fake->keys.clear();
    KeyPairGeneratorSpi none;
    const auto fallback = none.generateKeyPair();
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(EVP_PKEY_get_bits(fallback->publicKey.get()), 2048);
}

TEST_F(KeyPairGeneratorSpiTest, ADeviceThatMadeNoPairLeavesItToSoftware) {
    class Failing : public FakeRSAManager {
    public:
        bool generateKeyPair(std::int32_t bits) override {
            // Calling the base records the request and sets current, so the getters do offer the
            // old pair although this call reports failure.
            FakeRSAManager::generateKeyPair(bits);
            return false;  // keys of an earlier pair are still there
        }
    };
    auto failing = std::make_shared<Failing>();
    EvpPkey key = CryptoAdapter::generateRsaKey(1024, 65537);
    const auto [privateKey, publicKey] = pkcs1(key.get());
    failing->keys[1024] = {Base64::encode(privateKey), Base64::encode(publicKey)};
    RSAManager::ref.set(failing);
    KeyPairGeneratorSpi generator;
    generator.initialize(1024);
    const auto pair = generator.generateKeyPair();
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(failing->requests, std::vector<int>{1024});
    // The pair on offer is well formed, so it is the false return that has to keep it from being
    // used.
    EXPECT_NE(EVP_PKEY_eq(pair->publicKey.get(), key.get()), 1);  // not the stale device pair
}

}  // namespace
}  // namespace vorn
