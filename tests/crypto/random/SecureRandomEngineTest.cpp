#include <gtest/gtest.h>

#include "TestHex.h"
#include "crypto/CryptoAdapter.h"
#include "crypto/random/CryptoProvider.h"
#include "crypto/entropy/EntropySeed.h"
#include "crypto/random/SecureRandomEngine.h"
#include "crypto/random/ProviderException.h"
#include "crypto/random/SecureRandomImpl.h"
#include "crypto/entropy/SharedPreferences.h"
#include "crypto/digests/SHA1Impl.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {
namespace {

using test::ascii;
using test::hex;
using test::toHex;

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
    for (int i = 0; i < 5; ++i) {
        frame[static_cast<std::size_t>(82 + i)] = static_cast<std::int32_t>(SHA1Constants::INITIAL_HASH[static_cast<std::size_t>(i)]);
    }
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
    EXPECT_EQ(toHex(next(engine, 20)), toHex(CryptoAdapter::digestOf("SHA-1", Bytes(8))));
    EXPECT_EQ(toHex(next(engine, 20)), "2949aae576b3c1f3a807bb9a6e0aeb5bd903dba6");
}

TEST(SecureRandomEngine, SeedOfFourBytesPlacesCounterAtWordTwo) {
    SecureRandomEngine engine;
    engine.engineSetSeed(ascii("abcd"));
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
    block[15] = 3;     // counter 3 at word 2
    block[16] = 0x80;
    block[63] = 96;    // 4 × 8 + 64
    EXPECT_EQ(next(engine, 20), compressBlock(block));
}

TEST(SecureRandomEngine, LongSeedsGiveOneStreamInAnySlicing) {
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

// One compression of a hand-built block from the 20-byte chaining value `chain`.
Bytes compressFrom(const Bytes& chain, const Bytes& block) {
    Sha1Frame frame{};
    for (std::size_t i = 0; i < 5; ++i) {
        frame[82 + i] = static_cast<std::int32_t>((std::uint32_t{chain[4 * i]} << 24) |
                                                  (std::uint32_t{chain[4 * i + 1]} << 16) |
                                                  (std::uint32_t{chain[4 * i + 2]} << 8) | chain[4 * i + 3]);
    }
    SHA1Impl::updateHash(frame, block, 0, 63);
    Bytes out;
    for (std::size_t i = 0; i < 5; ++i) {
        const auto w = static_cast<std::uint32_t>(frame[82 + i]);
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(w >> shift));
        }
    }
    return out;
}

// Block layouts written out from the frame rules: with 48 seed bytes the
// counter starts at word 13 (a four-byte gap after the seed), the marker
// fills word 15 and the bit count goes to the overflow frame, which is never
// compressed; with 49 bytes the counter starts at byte 1 of word 14, runs into
// the overflow frame, and that frame (counter tail, marker, bit count
// 49 x 8 + 64) is compressed after every block.
TEST(SecureRandomEngine, SeedsOfFortyEightAndFortyNineBytesUseTheOverflowFrameAsLaidOut) {
    const Bytes initial = [] {
        Bytes b;
        for (std::uint32_t w : SHA1Constants::INITIAL_HASH) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                b.push_back(static_cast<std::uint8_t>(w >> shift));
            }
        }
        return b;
    }();
    for (std::size_t length : {48U, 49U}) {
        SCOPED_TRACE(length);
        Bytes seed(length);
        for (std::size_t i = 0; i < length; ++i) {
            seed[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        SecureRandomEngine engine;
        engine.engineSetSeed(seed);
        const Bytes out = next(engine, 40);
        Bytes chain = initial;
        Bytes expected;
        for (std::uint8_t c = 0; c < 2; ++c) {  // counters 0 and 1
            Bytes block(64);
            std::copy(seed.begin(), seed.end(), block.begin());
            if (length == 48) {
                block[59] = c;  // counter in bytes 52..59
                block[60] = 0x80;
                chain = compressFrom(chain, block);
            } else {
                // counter bytes 0..6 in bytes 57..63 (all zero here), byte 7 overflows
                Bytes overflow(64);
                overflow[0] = c;
                overflow[1] = 0x80;
                overflow[63] = static_cast<std::uint8_t>((49 * 8 + 64) & 0xFF);
                overflow[62] = static_cast<std::uint8_t>((49 * 8 + 64) >> 8);
                chain = compressFrom(compressFrom(chain, block), overflow);
            }
            expected.insert(expected.end(), chain.begin(), chain.end());
        }
        EXPECT_EQ(toHex(out), toHex(expected));
    }
}

TEST(SecureRandomEngine, ArgumentRulesAndStates) {
    SecureRandomEngine engine;
    EXPECT_EQ(engine.state(), SecureRandomEngine::State::UNSEEDED);
    EXPECT_THROW(engine.engineSetSeed(std::nullopt), NullPointerException);
    EXPECT_EQ(engine.state(), SecureRandomEngine::State::UNSEEDED);
    engine.engineSetSeed(Bytes{1});
    EXPECT_EQ(engine.state(), SecureRandomEngine::State::SEEDING);
    Bytes nothing;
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
    EXPECT_NE(dynamic_cast<SecureRandomImpl*>(VornCryptoServices::newSecureRandom().get()), nullptr);
    EXPECT_NE(VornCryptoServices::generateRandom(20), VornCryptoServices::generateRandom(20));
    const SchnorrCommit commit = VornCryptoServices::genVornCommit("secp256r1");
    EXPECT_EQ(commit.r.signum(), 1);
    VornCryptoServices::setRandomProvider(nullptr);
    EntropySeed::shutdown();
}

// A pool whose stream breaks.
class BrokenPool : public EntropySeed {
public:
    BrokenPool() : EntropySeed(std::make_shared<SharedPreferences>()) {}
    std::int32_t read(std::span<std::uint8_t>) override { throw IllegalArgumentException(std::string("pool broken")); }
};

TEST(SecureRandomEngine, BrokenPoolReadIsAProviderFailureAndLeavesTheEngineUnseeded) {
    // The broken pool goes and the intake thread stops even when a check ends the test early.
    struct PoolScope {
        PoolScope() { EntropySeed::install(std::make_shared<BrokenPool>()); }
        ~PoolScope() {
            EntropySeed::install(nullptr);
            EntropySeed::shutdown();
        }
    } scope;
    SecureRandomImpl random;
    Bytes out(20);
    try {
        random.engineNextBytes(out);
        FAIL();
    } catch (const ProviderException& e) {
        EXPECT_EQ(e.getMessage(), "reading 20 seed bytes failed");
        // The failure that broke the read travels along as the cause.
        ASSERT_TRUE(e.getCause());
        try {
            std::rethrow_exception(e.getCause());
        } catch (const IllegalArgumentException& cause) {
            EXPECT_EQ(cause.getMessage(), "pool broken");
        } catch (...) {
            ADD_FAILURE() << "cause of another kind";
        }
    }
    EXPECT_EQ(random.engine().state(), SecureRandomEngine::State::UNSEEDED);
    EXPECT_THROW(SecureRandomEngine::getRandomBytes(0), IllegalArgumentException);
    EntropySeed::install(nullptr);
    random.engineNextBytes(out);  // the next request tries the pool again
    EXPECT_EQ(random.engine().state(), SecureRandomEngine::State::GENERATING);
}

}  // namespace
}  // namespace vorn
