/*
 * Runs the SHA-1 compression directly on a caller-owned frame that holds block words, byte
 * position and chaining words together. updateHash packs bytes big-endian into words 0..15 and
 * calls computeHash whenever word 15 is completed. All state lives in the frame, so successive
 * calls on one frame continue the same stream.
 */
#include "crypto/digests/SHA1Impl.h"

#include <string>

#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {

namespace {

constexpr std::uint32_t rotl(std::uint32_t x, unsigned n) {
    return (x << n) | (x >> (32U - n));
}

// The frame stores signed words, but the arithmetic runs unsigned so that sums wrap modulo 2^32
// and right shifts fill with zeros.
std::uint32_t u(std::int32_t v) {
    return static_cast<std::uint32_t>(v);
}

std::int32_t s(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

}  // namespace

void SHA1Impl::computeHash(Sha1Frame& frame) {
    for (int t = 16; t < 80; ++t) {
        frame[t] = s(rotl(u(frame[t - 3]) ^ u(frame[t - 8]) ^ u(frame[t - 14]) ^ u(frame[t - 16]), 1));
    }
    std::uint32_t a = u(frame[82]);
    std::uint32_t b = u(frame[83]);
    std::uint32_t c = u(frame[84]);
    std::uint32_t d = u(frame[85]);
    std::uint32_t e = u(frame[86]);
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f = 0;
        std::uint32_t k = 0;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999U;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1U;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCU;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6U;
        }
        const std::uint32_t temp = rotl(a, 5) + f + e + k + u(frame[t]);
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = temp;
    }
    // Adding the old chaining value to the rounds' result makes each block's outcome depend on the
    // blocks before it.
    frame[82] = s(u(frame[82]) + a);
    frame[83] = s(u(frame[83]) + b);
    frame[84] = s(u(frame[84]) + c);
    frame[85] = s(u(frame[85]) + d);
    frame[86] = s(u(frame[86]) + e);
}

void SHA1Impl::updateHash(Sha1Frame& frame, std::span<const std::uint8_t> input, std::int32_t from, std::int32_t to) {
    // Since `to` is inclusive, an empty range is written as 0..-1 and leaves the frame untouched.
    if (to < from) {
        return;
    }
    if (from < 0 || static_cast<std::size_t>(to) >= input.size()) {
        throw IndexOutOfBoundsException("range " + std::to_string(from) + ".." + std::to_string(to) +
                                        " out of bounds for length " + std::to_string(input.size()));
    }
    const std::int32_t p = frame[SHA1Constants::BYTE_COUNT];
    int j = p / 4;
    int q = p % 4;
    // The new position can be stored early because computeHash does not touch word 81. With p = 62
    // and six bytes, it becomes 68 % 64 = 4: two bytes finish word 15, the block is compressed,
    // and four bytes go to word 0.
    frame[SHA1Constants::BYTE_COUNT] = static_cast<std::int32_t>((static_cast<std::int64_t>(p) + to - from + 1) % 64);
    std::int32_t i = from;
    const auto byteAt = [&](std::int32_t index) { return static_cast<std::uint32_t>(input[static_cast<std::size_t>(index)]); };
    if (q != 0) {
        while (i <= to && q < 4) {
            // OR keeps the bytes already in this word, so its unfilled low bytes must be zero; the
            // tail step below leaves them that way.
            frame[j] = s(u(frame[j]) | (byteAt(i) << (24 - 8 * q)));
            ++i;
            ++q;
        }
        if (q == 4) {
            ++j;
            if (j == 16) {
                computeHash(frame);
                j = 0;
            }
        }
        if (i > to) {
            return;
        }
    }
    while (to - i + 1 >= 4) {
        frame[j] = s((byteAt(i) << 24) | (byteAt(i + 1) << 16) | (byteAt(i + 2) << 8) | byteAt(i + 3));
        i += 4;
        ++j;
        if (j == 16) {
            computeHash(frame);
            j = 0;
        }
    }
    if (i <= to) {
        std::uint32_t word = 0;
        int shift = 24;
        while (i <= to) {
            word |= byteAt(i) << shift;
            shift -= 8;
            ++i;
        }
        // Assigning the whole word clears leftovers of the previous block and zeroes the bytes
        // that a later call will OR in.
        frame[j] = s(word);
    }
}

}  // namespace vorn
