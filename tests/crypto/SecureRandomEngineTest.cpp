/*
 * Pins the SHA-1 based generator to exact bytes by comparing its output with blocks laid out by
 * hand and run through the bare compression function. An engine starts UNSEEDED, goes to SEEDING
 * with engineSetSeed and to GENERATING with the first request, which draws a seed from the entropy
 * pool if none was given; seeding later leads back to SEEDING. Further tests follow the path
 * through CryptoProvider and SecureRandomImpl to the pool. The pool and the random provider are
 * set through static calls, so the tests that use them reset them at the end.
 */
#include <gtest/gtest.h>

#include "TestHex.h"
#include "crypto/CryptoAdapter.h"
#include "crypto/CryptoProvider.h"
#include "crypto/EntropySeed.h"
#include "crypto/SecureRandomEngine.h"
#include "crypto/ProviderException.h"
#include "crypto/SecureRandomImpl.h"
#include "crypto/SharedPreferences.h"
#include "crypto/SHA1Impl.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/IllegalArgumentException.h"
#include "vocabulary/NullPointerException.h"

namespace vorn {
namespace {

using test::ascii;
using test::hex;
using test::toHex;

// Each call moves the engine on, so successive calls return consecutive pieces of one stream.
Bytes next(SecureRandomEngine& engine, std::size_t n) {
    Bytes out(n);
    engine.engineNextBytes(out);
    return out;
}

// Compresses one hand-built block from the SHA-1 initial value.
Bytes compressBlock(const Bytes& block) {
    // SHA-1 of a message whose padded form is exactly this block cannot be
    // asked of a library, so the frame is run directly.
    Sha1Frame frame{};
    // Words 82 to 86 of the frame carry the five chaining words: they must hold the initial value
    // before updateHash runs, and the result is read back from the same place.
    for (int i = 0; i < 5; ++i) {
        frame[static_cast<std::size_t>(82 + i)] = static_cast<std::int32_t>(SHA1Constants::INITIAL_HASH[static_cast<std::size_t>(i)]);
    }
    // The range is inclusive: offsets 0 to 63 are one full 64-byte block.
    SHA1Impl::updateHash(frame, block, 0, 63);
    Bytes out;
    for (int i = 0; i < 5; ++i) {
        const auto w = static_cast<std::uint32_t>(frame[static_cast<std::size_t>(82 + i)]);
        for (int s = 24; s >= 0; s -= 8) {
            out.push_back(static_cast<std::uint8_t>(w >> s));
        }
    }
    return out;
}

TEST(SecureRandomEngine, EmptySeedGivesTheDigestOfEightZeroBytes) {
    SecureRandomEngine engine;
    engine.engineSetSeed(Bytes());
    // With no seed bytes the block holds just the 8-byte counter, still 0, followed by ordinary
    // SHA-1 padding, so a library digest can serve as the expected value.
    EXPECT_EQ(toHex(next(engine, 20)), toHex(CryptoAdapter::digestOf("SHA-1", Bytes(8))));
    EXPECT_EQ(toHex(next(engine, 20)), "2949aae576b3c1f3a807bb9a6e0aeb5bd903dba6");
}

TEST(SecureRandomEngine, SeedOfFourBytesPlacesCounterAtWordTwo) {
    SecureRandomEngine engine;
    engine.engineSetSeed(ascii("abcd"));
    // Word 0 holds the seed, word 1 stays zero, and the counter fills bytes 8 to 15, all zero for
    // the first block. The bit count covers 12 bytes although the 0x80 marker sits at offset 16,
    // so no plain SHA-1 call gives this result.
    Bytes block(64);
    std::copy_n("abcd", 4, block.begin());
    block[16] = 0x80;   // after four zero bytes and eight counter bytes
    block[63] = 96;     // bit count: 4 × 8 + 64
    const Bytes expected = compressBlock(block);
    EXPECT_EQ(next(engine, 20), expected);
    EXPECT_EQ(toHex(expected), "c3fa62e3c6c358b257e7b2a26752f00892ecfe8a");
}

TEST(SecureRandomEngine, LeftoversServeTheNextRequest) {
    SecureRandomEngine a;
    SecureRandomEngine b;
    a.engineSetSeed(ascii("seed"));
    b.engineSetSeed(ascii("seed"));
    // 41 bytes take two whole 20-byte blocks and one byte of a third. The pieces first stop inside
    // a block (5), then exactly at its end (20), then run across the next block into the third
    // (41).
    const Bytes whole = next(a, 41);
    Bytes pieces = next(b, 5);
    const Bytes second = next(b, 15);
    const Bytes third = next(b, 21);
    pieces.insert(pieces.end(), second.begin(), second.end());
    pieces.insert(pieces.end(), third.begin(), third.end());
    EXPECT_EQ(pieces, whole);
}

TEST(SecureRandomEngine, SeedingAfterGeneratingRestoresTheClosedFrame) {
    SecureRandomEngine engine;
    engine.engineSetSeed(ascii("ab"));
    next(engine, 50);  // three blocks: the counter stands at 3
    engine.engineSetSeed(ascii("cd"));
    EXPECT_EQ(engine.state(), SecureRandomEngine::State::SEEDING);
    // From the chaining words of the first closing (the initial value here),
    // "cd" joins "ab" and the frame closes over all four seed bytes.
    Bytes block(64);
    std::copy_n("abcd", 4, block.begin());
    // The 50 bytes used counters 0, 1 and 2, and seeding again does not restart the count. This is
    // the lowest byte of the big-endian counter.
    block[15] = 3;     // counter 3 at word 2
    block[16] = 0x80;
    block[63] = 96;    // 4 × 8 + 64
    EXPECT_EQ(next(engine, 20), compressBlock(block));
}

TEST(SecureRandomEngine, LongSeedsGiveOneStreamInAnySlicing) {
    // SHA-1 keeps the last 8 bytes of a 64-byte block for the bit count, so the lengths near 48,
    // 56 and 64 are where counter, padding and count stop fitting behind the seed and spill into
    // another block.
    for (std::size_t length : {47U, 48U, 49U, 56U, 57U, 63U, 64U, 100U}) {
        SCOPED_TRACE(length);
        SecureRandomEngine a;
        SecureRandomEngine b;
        a.engineSetSeed(Bytes(length, 0x5a));
        b.engineSetSeed(Bytes(length, 0x5a));
        Bytes first = next(a, 20);
        const Bytes second = next(a, 20);
        EXPECT_NE(first, second);
        first.insert(first.end(), second.begin(), second.end());
        EXPECT_EQ(next(b, 40), first);
    }
}

TEST(SecureRandomEngine, ArgumentRulesAndStates) {
    SecureRandomEngine engine;
    EXPECT_EQ(engine.state(), SecureRandomEngine::State::UNSEEDED);
    EXPECT_THROW(engine.engineSetSeed(std::nullopt), NullPointerException);
    // A refused seed must leave the state as it was.
    EXPECT_EQ(engine.state(), SecureRandomEngine::State::UNSEEDED);
    engine.engineSetSeed(Bytes{1});
    EXPECT_EQ(engine.state(), SecureRandomEngine::State::SEEDING);
    Bytes nothing;
    // Even a request for zero bytes ends the seeding phase.
    engine.engineNextBytes(nothing);
    EXPECT_EQ(engine.state(), SecureRandomEngine::State::GENERATING);
    try {
        engine.engineGenerateSeed(-1);
        FAIL();
    } catch (const IllegalArgumentException& e) {
        EXPECT_EQ(e.getMessage(), "-1");
    }
    EXPECT_TRUE(engine.engineGenerateSeed(0).empty());
}

TEST(SecureRandomEngine, UnseededEngineAndProviderDrawFromThePool) {
    SecureRandomEngine idle;
    Bytes nothing;
    idle.engineNextBytes(nothing);  // seeds itself from the pool, writes nothing
    EXPECT_EQ(idle.state(), SecureRandomEngine::State::GENERATING);
    SecureRandomEngine engine;
    const Bytes a = next(engine, 32);
    SecureRandomEngine other;
    EXPECT_NE(next(other, 32), a);
    EXPECT_EQ(engine.engineGenerateSeed(32).size(), 32U);

    const auto provider = std::make_shared<CryptoProvider>();
    EXPECT_EQ(provider->getName(), "Crypto");
    EXPECT_EQ(provider->getInfo(), "KELMAR");
    EXPECT_EQ(provider->getVersion(), 1.0);
    EXPECT_EQ(provider->entries().at("SecureRandom.SHA1PRNG ImplementedIn"), "Software");
    EXPECT_EQ(provider->newSecureRandom("AES"), nullptr);
    VornCryptoServices::setRandomProvider(provider);
    // The cast shows that the instance comes from the provider installed just above.
    EXPECT_NE(dynamic_cast<SecureRandomImpl*>(VornCryptoServices::newSecureRandom().get()), nullptr);
    EXPECT_NE(VornCryptoServices::generateRandom(20), VornCryptoServices::generateRandom(20));
    const SchnorrCommit commit = VornCryptoServices::genVornCommit("secp256r1");
    EXPECT_EQ(commit.r.signum(), 1);
    // Without this, tests run later in the same process would still draw from this provider.
    VornCryptoServices::setRandomProvider(nullptr);
    EntropySeed::shutdown();
}

// A pool whose stream breaks.
class BrokenPool : public EntropySeed {
public:
    BrokenPool() : EntropySeed(std::make_shared<SharedPreferences>()) {}
    // Throws something other than ProviderException, so the test below can tell that the failure
    // was translated on its way up.
    std::int32_t read(std::span<std::uint8_t>) override { throw IllegalArgumentException(std::string("pool broken")); }
};

TEST(SecureRandomEngine, BrokenPoolReadIsAProviderFailureAndLeavesTheEngineUnseeded) {
    EntropySeed::install(std::make_shared<BrokenPool>());
    SecureRandomImpl random;
    Bytes out(20);
    try {
        random.engineNextBytes(out);
        FAIL();
    } catch (const ProviderException& e) {
        EXPECT_EQ(e.getMessage(), "reading 20 seed bytes failed");
    }
    // The state may not advance on a failed read; otherwise the next request would generate output
    // without any seed.
    EXPECT_EQ(random.engine().state(), SecureRandomEngine::State::UNSEEDED);
    // Zero is refused here, while engineGenerateSeed(0) returns an empty array.
    EXPECT_THROW(SecureRandomEngine::getRandomBytes(0), IllegalArgumentException);
    EntropySeed::install(nullptr);
    random.engineNextBytes(out);  // the next request tries the pool again
    EXPECT_EQ(random.engine().state(), SecureRandomEngine::State::GENERATING);
    EntropySeed::shutdown();
}

}  // namespace
}  // namespace vorn
