#pragma once

#include <cstdint>
#include <span>

#include "crypto/digests/SHA1Constants.h"

namespace vorn {

// The SHA-1 compression over an open frame (FIPS 180-4, 6.1.2). It neither
// pads nor appends a length: the frame's owner closes its frames itself.
class SHA1Impl {
public:
    SHA1Impl() = delete;
    // Compresses block words 0..15 into the chaining words; words 16..79 are
    // overwritten with the schedule.
    static void computeHash(Sha1Frame& frame);
    // Appends input[from..to] (inclusive) at the block's byte position,
    // compressing every block that fills up.
    static void updateHash(Sha1Frame& frame, std::span<const std::uint8_t> input, std::int32_t from, std::int32_t to);
};

}  // namespace vorn
