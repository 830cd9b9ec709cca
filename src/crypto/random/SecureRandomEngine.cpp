/*
 * Generates pseudo-random bytes by hashing seed material together with a block counter using
 * SHA-1. Seeds are absorbed into hashFrame_; the first output request after a seed closes the
 * frame, and each further 20-byte block comes from one more counter value. An engine still
 * UNSEEDED at that point draws 20 bytes from the entropy pool. spareWords_ keeps the chaining
 * words from before generation, which lets a later seed add to the earlier ones. The public engine
 * calls hold mutex_ throughout; updateSeed and packCounter rely on their caller for it.
 */
#include "crypto/random/SecureRandomEngine.h"

#include <algorithm>
#include <string>

#include <openssl/crypto.h>

#include "crypto/random/EngineException.h"
#include "crypto/entropy/EntropySeed.h"
#include "crypto/digests/SHA1Impl.h"
#include "foundation/log/Log.h"
#include "foundation/bytes/Streams.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

namespace {

std::uint32_t u(std::int32_t v) {
    return static_cast<std::uint32_t>(v);
}

// Keeps the low 32 bits, so 0x180000000 becomes the word 0x80000000.
std::int32_t s(std::uint64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

int counterWord(std::int32_t l) {
    return l == 0 ? 0 : (l + 7) / 4;
}

// One engine for the whole process, used for seed requests so that they do not advance the output
// of the engine that was asked.
SecureRandomEngine& sharedSeedEngine() {
    static SecureRandomEngine engine;
    return engine;
}

}  // namespace

SecureRandomEngine::SecureRandomEngine() {
    // SHA-1 continues from the chaining words it finds, so they must hold the standard start
    // values before the first seed.
    for (int i = 0; i < 5; ++i) {
        hashFrame_[static_cast<std::size_t>(SHA1Constants::CHAINING + i)] =
            static_cast<std::int32_t>(SHA1Constants::INITIAL_HASH[static_cast<std::size_t>(i)]);
    }
}

SecureRandomEngine::~SecureRandomEngine() {
    // OPENSSL_cleanse is used because the compiler may drop a plain memset on memory about to be
    // freed.
    OPENSSL_cleanse(hashFrame_.data(), sizeof hashFrame_);
    OPENSSL_cleanse(spareWords_.data(), sizeof spareWords_);
    OPENSSL_cleanse(outputBlock_.data(), sizeof outputBlock_);
}

SecureRandomEngine::State SecureRandomEngine::state() const {
    std::lock_guard lock(mutex_);
    return engineState_;
}

void SecureRandomEngine::updateSeed(std::span<const std::uint8_t> bytes) {
    // The last argument is the index of the last byte, 19 for 20 bytes; engineSetSeed keeps empty
    // seeds away from here.
    SHA1Impl::updateHash(hashFrame_, bytes, 0, static_cast<std::int32_t>(bytes.size()) - 1);
    seededByteCount_ += static_cast<std::int64_t>(bytes.size());
}

void SecureRandomEngine::engineSetSeed(const OptBytes& seed) {
    std::lock_guard lock(mutex_);
    if (!seed) {
        throw NullPointerException(std::string("seed"));
    }
    // Going back to the snapshot makes the new seed extend the earlier seed material and not the
    // state reached by generating.
    if (engineState_ == State::GENERATING) {
        std::copy_n(spareWords_.begin(), 5, hashFrame_.begin() + SHA1Constants::CHAINING);
    }
    engineState_ = State::SEEDING;
    if (!seed->empty()) {
        updateSeed(*seed);
    }
}

// Writes the 64-bit counter and the SHA-1 padding byte 0x80 over three words, shifted by n bytes.
// For n of 1 to 3 the first word is OR-ed, so bits already there stay. With n = 1 and counter
// 0x0102, word w + 1 becomes 0x00000001 and word w + 2 becomes 0x02800000.
void SecureRandomEngine::packCounter(int w, int n) {
    const auto c = static_cast<std::uint64_t>(blockCounter_);
    auto& f = hashFrame_;
    const auto at = [&](int i) -> std::int32_t& { return f[static_cast<std::size_t>(i)]; };
    switch (n) {
        case 0:
            at(w) = s(c >> 32);
            at(w + 1) = s(c);
            at(w + 2) = s(0x80000000ULL);
            break;
        case 1:
            at(w) = s(u(at(w)) | ((c >> 40) & 0xFFFFFFULL));
            at(w + 1) = s(c >> 8);
            at(w + 2) = s(((c & 0xFFULL) << 24) | 0x00800000ULL);
            break;
        case 2:
            at(w) = s(u(at(w)) | ((c >> 48) & 0xFFFFULL));
            at(w + 1) = s(c >> 16);
            at(w + 2) = s(((c & 0xFFFFULL) << 16) | 0x8000ULL);
            break;
        default:
            at(w) = s(u(at(w)) | ((c >> 56) & 0xFFULL));
            at(w + 1) = s(c >> 24);
            at(w + 2) = s(((c & 0xFFFFFFULL) << 8) | 0x80ULL);
            break;
    }
}

void SecureRandomEngine::engineNextBytes(std::span<std::uint8_t> output) {
    std::lock_guard lock(mutex_);
    std::int32_t l = hashFrame_[SHA1Constants::BYTE_COUNT];
    int w = counterWord(l);
    switch (engineState_) {
        case State::UNSEEDED: {
            // If the pool read throws, the state is still UNSEEDED and the next request tries
            // again.
            Bytes seed = getRandomBytes(20);
            updateSeed(seed);
            OPENSSL_cleanse(seed.data(), seed.size());
            // Snapshot as when a frame is closed, so a later seed restores
            // these chaining words rather than zeros.
            std::copy_n(hashFrame_.begin() + SHA1Constants::CHAINING, 5, spareWords_.begin());
            outputIndex_ = 20;
            // Self-seeding changed the byte count, so both values read above are stale.
            l = hashFrame_[SHA1Constants::BYTE_COUNT];
            w = counterWord(l);
            break;
        }
        case State::SEEDING: {
            std::copy_n(hashFrame_.begin() + SHA1Constants::CHAINING, 5, spareWords_.begin());
            // packCounter covers words w to w + 2, so clearing starts after them: 20 bytes in the
            // frame give w = 6, and words 9 to 17 are zeroed.
            for (int i = w + 3; i <= 17; ++i) {
                hashFrame_[static_cast<std::size_t>(i)] = 0;
            }
            // SHA-1 padding needs the message length in bits; the extra 64 are the counter. A
            // 20-byte seed gives 160 + 64 = 224.
            const std::uint64_t bits = static_cast<std::uint64_t>(seededByteCount_) * 8U + 64U;
            if (l < 48) {
                hashFrame_[14] = s(bits >> 32);
                hashFrame_[15] = s(bits);
            } else {
                spareWords_[19] = s(bits >> 32);
                spareWords_[20] = s(bits);
            }
            // Marks the output block as used up, so bytes made before the new seed are not handed
            // out.
            outputIndex_ = 20;
            break;
        }
        case State::GENERATING:
            break;
    }
    // Set before the empty check: even a request for no bytes closes the seed frame.
    engineState_ = State::GENERATING;
    if (output.empty()) {
        return;
    }
    std::size_t written = 0;
    // After a 30-byte request outputIndex_ is 10, so a following 4-byte request copies block bytes
    // 10 to 13 without hashing.
    const std::size_t leftover = std::min<std::size_t>(static_cast<std::size_t>(20 - outputIndex_), output.size());
    if (leftover > 0) {
        std::copy_n(outputBlock_.begin() + outputIndex_, leftover, output.begin());
        outputIndex_ += static_cast<std::int32_t>(leftover);
        written = leftover;
    }
    const int n = l % 4;
    while (written < output.size()) {
        packCounter(w, n);
        if (l > 48) {
            spareWords_[5] = hashFrame_[16];
            spareWords_[6] = hashFrame_[17];
        }
        SHA1Impl::computeHash(hashFrame_);
        if (l > 48) {
            // The second block is swapped in from spare words 5 to 20 and hashed on top of the
            // first. The first block is then put back, because the next pass packs its counter
            // into it.
            std::copy_n(hashFrame_.begin(), 16, spareWords_.begin() + 21);
            std::copy_n(spareWords_.begin() + 5, 16, hashFrame_.begin());
            SHA1Impl::computeHash(hashFrame_);
            std::copy_n(spareWords_.begin() + 21, 16, hashFrame_.begin());
        }
        // Added as unsigned, since signed overflow would be undefined.
        blockCounter_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(blockCounter_) + 1U);
        for (std::size_t i = 0; i < 5; ++i) {
            const auto word = u(hashFrame_[SHA1Constants::CHAINING + i]);
            outputBlock_[4 * i] = static_cast<std::uint8_t>(word >> 24);
            outputBlock_[4 * i + 1] = static_cast<std::uint8_t>(word >> 16);
            outputBlock_[4 * i + 2] = static_cast<std::uint8_t>(word >> 8);
            outputBlock_[4 * i + 3] = static_cast<std::uint8_t>(word);
        }
        const std::size_t k = std::min<std::size_t>(20, output.size() - written);
        std::copy_n(outputBlock_.begin(), k, output.begin() + static_cast<std::ptrdiff_t>(written));
        written += k;
        outputIndex_ = static_cast<std::int32_t>(k);
    }
}

Bytes SecureRandomEngine::engineGenerateSeed(std::int32_t count) {
    std::lock_guard lock(mutex_);
    if (count < 0) {
        throw IllegalArgumentException(std::to_string(count));
    }
    if (count == 0) {
        return Bytes();
    }
    Bytes out(static_cast<std::size_t>(count));
    sharedSeedEngine().engineNextBytes(out);
    return out;
}

Bytes SecureRandomEngine::getRandomBytes(std::int32_t count) {
    if (count < 1) {
        throw IllegalArgumentException("seed byte count must be positive: " + std::to_string(count));
    }
    Bytes out(static_cast<std::size_t>(count));
    try {
        std::shared_ptr<EntropySeed> pool = EntropySeed::getInstance();
        Streams::readFully(*pool, out, 0, count);
    } catch (const std::exception& e) {
        Log::e("SecureRandomEngine", "reading " + std::to_string(count) + " seed bytes failed", e);
        // The original exception travels along as the cause; current_exception has to be taken
        // inside this handler.
        throw EngineException("reading " + std::to_string(count) + " seed bytes failed", std::current_exception());
    }
    return out;
}

}  // namespace vorn
