#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "crypto/digests/SHA1Constants.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The client's "SHA1PRNG" generator on an open SHA-1 frame. Seed bytes are
// absorbed into the frame; the first output request closes it, and every
// 20-byte output block compresses the frame with a 64-bit block counter from
// the previous block's chaining value. Unseeded, it seeds itself with 20
// bytes of the entropy pool.
class SecureRandomEngine {
public:
    enum class State : std::int32_t { UNSEEDED = 0, SEEDING = 1, GENERATING = 2 };

    SecureRandomEngine();
    ~SecureRandomEngine();
    SecureRandomEngine(const SecureRandomEngine&) = delete;
    SecureRandomEngine& operator=(const SecureRandomEngine&) = delete;

    // An absent seed throws NullPointerException, nothing changes.
    void engineSetSeed(const OptBytes& seed);
    void engineNextBytes(std::span<std::uint8_t> output);
    // From the process-wide seed engine; a negative count throws
    // IllegalArgumentException("<count>"), 0 gives an empty array.
    Bytes engineGenerateSeed(std::int32_t count);

    State state() const;

    // `count` bytes read from the entropy pool; EngineException when the read fails.
    static Bytes getRandomBytes(std::int32_t count);

private:
    void updateSeed(std::span<const std::uint8_t> bytes);
    void packCounter(int w, int n);

    mutable std::mutex mutex_;
    Sha1Frame hashFrame_{};
    std::int64_t seededByteCount_ = 0;
    std::array<std::int32_t, 37> spareWords_{};
    std::array<std::uint8_t, 20> outputBlock_{};
    std::int32_t outputIndex_ = 20;
    std::int64_t blockCounter_ = 0;
    State engineState_ = State::UNSEEDED;
};

}  // namespace vorn
