/*
 * Tests the capability questions of VornCryptoServices together with the answer cache behind them
 * in JceProviderControl. A question that needs checking runs a trial, and its result is kept under
 * a service key; the tests read trialCount and cachedAnswer to see whether a trial ran and what
 * was stored. Cache and counter last for the whole process, so counts are compared with a value
 * taken just before, not with fixed numbers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "crypto/JceProviderControl.h"
#include "crypto/VornCryptoServices.h"

namespace vorn {
namespace {

TEST(CapabilityChecks, FeaturesNotAskedForAreSupportedWithoutATrial) {
    // Taken before the first question, so that a trial started by one of the names below shows up
    // as a difference.
    const std::size_t before = JceProviderControl::trialCount();
    for (const std::optional<std::string>& name :
         {std::optional<std::string>("NONE"), std::optional<std::string>("none"), std::optional<std::string>(""),
          std::optional<std::string>()}) {
        EXPECT_TRUE(VornCryptoServices::isHashSupported(name));
        EXPECT_TRUE(VornCryptoServices::isHmacSupported(name));
        EXPECT_TRUE(VornCryptoServices::isSCryptSupported(name, 256));
        EXPECT_TRUE(VornCryptoServices::isUKPCryptSupported(name));
        EXPECT_TRUE(VornCryptoServices::isKeyAgreementSupported(name));
        EXPECT_TRUE(VornCryptoServices::isSignatureSupported(name));
        EXPECT_TRUE(VornCryptoServices::isACryptSupported(name, 2048, std::nullopt));
    }
    EXPECT_EQ(JceProviderControl::trialCount(), before);
    // One layer down, absence means the opposite: with no name or an empty one there is no engine
    // to find, so the answer is false. It still must not cost a trial.
    EXPECT_FALSE(JceProviderControl::isEngineClassNameForHash(std::nullopt));
    EXPECT_FALSE(JceProviderControl::isEngineClassNameForHash(std::string()));
    EXPECT_EQ(JceProviderControl::trialCount(), before);
}

TEST(CapabilityChecks, AnswersByServiceKey) {
    struct Row {
        const char* name;
        // Kept as a callable so that the question is asked inside the loop, under the row's trace,
        // and can be asked a second time to test the cache.
        std::function<bool()> ask;
        const char* serviceKey;
        bool expected;
    };
    // The service key is the service type, a dot and the algorithm, then "/size" if the size is
    // not 0, then "/curve" if a curve is given: RSA, 2048 and secp256r1 make
    // KeyPairGenerator.RSA/2048/secp256r1. A curve of "none" is dropped by VornCryptoServices,
    // whereas an empty curve handed straight to JceProviderControl still adds its slash. Slashes
    // inside a transformation name stay as they are.
    const Row rows[] = {
        {"digest", [] { return VornCryptoServices::isHashSupported("SHA-256"); }, "MessageDigest.SHA-256", true},
        {"unknown digest", [] { return VornCryptoServices::isHashSupported("SHA-999"); }, "MessageDigest.SHA-999", false},
        {"hmac", [] { return VornCryptoServices::isHmacSupported("HmacSHA512"); }, "Mac.HmacSHA512", true},
        {"ec curve, size 0 adds nothing", [] { return VornCryptoServices::isACryptSupported("EC", 0, "secp256r1"); },
         "KeyPairGenerator.EC/secp256r1", true},
        {"ec curve none asks without curve",
         [] { return VornCryptoServices::isACryptSupported("EC", 256, "none"); }, "KeyPairGenerator.EC/256", true},
        {"ec unknown curve", [] { return VornCryptoServices::isACryptSupported("EC", 0, "secp256k9"); },
         "KeyPairGenerator.EC/secp256k9", false},
        {"rsa 2048", [] { return VornCryptoServices::isACryptSupported("RSA", 2048, std::nullopt); },
         "KeyPairGenerator.RSA/2048", true},
        {"rsa size 0 too small", [] { return JceProviderControl::isEngineClassNameForKeyPair("RSA", 0, std::nullopt); },
         "KeyPairGenerator.RSA", false},
        {"rsa below what keys can be made of", [] { return VornCryptoServices::isACryptSupported("RSA", 256, std::nullopt); },
         "KeyPairGenerator.RSA/256", false},
        {"dsa pairs are not made here", [] { return VornCryptoServices::isACryptSupported("DSA", 1024, std::nullopt); },
         "KeyPairGenerator.DSA/1024", false},
        {"rsa with a curve", [] { return VornCryptoServices::isACryptSupported("RSA", 2048, "secp256r1"); },
         "KeyPairGenerator.RSA/2048/secp256r1", false},
        {"empty curve still adds /", [] { return JceProviderControl::isEngineClassNameForKeyPair("EC", 256, ""); },
         "KeyPairGenerator.EC/256/", true},
        {"cipher", [] { return VornCryptoServices::isUKPCryptSupported("RSA/ECB/PKCS1Padding"); },
         "Cipher.RSA/ECB/PKCS1Padding", true},
        {"sized cipher", [] { return VornCryptoServices::isSCryptSupported("AES/CBC/PKCS5Padding", 256); },
         "Cipher.AES/CBC/PKCS5Padding/256", true},
        {"sized cipher, size the key generator refuses",
         [] { return VornCryptoServices::isSCryptSupported("AES/CBC/PKCS5Padding", 100); },
         "Cipher.AES/CBC/PKCS5Padding/100", false},
        {"desede 112", [] { return VornCryptoServices::isSCryptSupported("DESede/CBC/PKCS5Padding", 112); },
         "Cipher.DESede/CBC/PKCS5Padding/112", true},
        {"des 56", [] { return VornCryptoServices::isSCryptSupported("DES/ECB/PKCS5Padding", 56); },
         "Cipher.DES/ECB/PKCS5Padding/56", true},
        {"gcm", [] { return VornCryptoServices::isSCryptSupported("AES/GCM/NoPadding", 128); },
         "Cipher.AES/GCM/NoPadding/128", true},
        {"sized RSA has no key generator", [] { return VornCryptoServices::isSCryptSupported("RSA/ECB/PKCS1Padding", 2048); },
         "Cipher.RSA/ECB/PKCS1Padding/2048", false},
        {"size 0 uses the plain entry", [] { return VornCryptoServices::isSCryptSupported("AES/ECB/PKCS5Padding", 0); },
         "Cipher.AES/ECB/PKCS5Padding", true},
        {"key agreement first piece, full key",
         [] { return VornCryptoServices::isKeyAgreementSupported("ECDH/TlsPremasterSecret"); },
         "KeyAgreement.ECDH/TlsPremasterSecret", true},
        {"signature", [] { return VornCryptoServices::isSignatureSupported("SHA256withRSA"); }, "Signature.SHA256withRSA", true},
        {"signature of slashes only", [] { return VornCryptoServices::isSignatureSupported("//"); }, "Signature.//", false},
        {"unknown signature", [] { return VornCryptoServices::isSignatureSupported("SHA256withXYZ"); },
         "Signature.SHA256withXYZ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.ask(), row.expected);
        // Refusals are kept too. An optional holding false means asked and refused, while an empty
        // optional means never asked, so this also fails if the answer was stored under a
        // differently built key.
        EXPECT_EQ(JceProviderControl::cachedAnswer(row.serviceKey), std::optional<bool>(row.expected));
        // Asking again runs no new trial.
        const std::size_t trials = JceProviderControl::trialCount();
        EXPECT_EQ(row.ask(), row.expected);
        EXPECT_EQ(JceProviderControl::trialCount(), trials);
    }
}

TEST(CapabilityChecks, ConcurrentQuestionsRunOneTrial) {
    // The answers are cached for the process: when an earlier run in this
    // process already asked, no trial at all may run.
    const bool askedBefore = JceProviderControl::cachedAnswer("Mac.HmacSHA224").has_value();
    const std::size_t before = JceProviderControl::trialCount();
    std::vector<std::thread> threads;
    // Atomic because eight threads add to it at once; a plain int would be a data race and could
    // lose counts.
    std::atomic<int> yes{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] { yes += VornCryptoServices::isHmacSupported("HmacSHA224") ? 1 : 0; });
    }
    // Joining comes before the checks: the threads use locals by reference, the sum is final only
    // once they have ended, and destroying a joinable std::thread terminates the process.
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(yes.load(), 8);
    // All eight threads may find the cache empty together, yet only one of them may run the trial;
    // the others must get its result.
    EXPECT_EQ(JceProviderControl::trialCount(), before + (askedBefore ? 0U : 1U));
}

}  // namespace
}  // namespace vorn
