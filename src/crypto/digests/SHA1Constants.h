#pragma once

#include <array>
#include <cstdint>

namespace vorn {

// The layout of the open SHA-1 frame the random-number engine owns: 16 block
// words, the schedule up to word 79, word 80 unused, the block's byte count in
// word 81 and the chaining words H0..H4 in words 82..86.
struct SHA1Constants {
    static constexpr int FRAME_WORDS = 87;
    static constexpr int BLOCK_WORDS = 16;
    static constexpr int BYTE_COUNT = 81;
    static constexpr int CHAINING = 82;
    static constexpr int DIGEST_LENGTH = 20;
    static constexpr std::array<std::uint32_t, 5> INITIAL_HASH = {0x67452301U, 0xEFCDAB89U, 0x98BADCFEU,
                                                                  0x10325476U, 0xC3D2E1F0U};
};

using Sha1Frame = std::array<std::int32_t, SHA1Constants::FRAME_WORDS>;

}  // namespace vorn
