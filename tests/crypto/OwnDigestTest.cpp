/*
 * Compares the project's own SHA-256 and SHA-1 code with published values and with CryptoAdapter's
 * digests. SHA256Impl takes plain messages and pads them itself. SHA1Impl::updateHash only feeds
 * bytes into a frame of words, so helpers here set up the frame, pad the message and read the
 * digest from the chaining words.
 */
#include <gtest/gtest.h>

#include "TestHex.h"
#include "crypto/CryptoAdapter.h"
#include "crypto/digests/SHA1Impl.h"
#include "crypto/digests/SHA256Impl.h"

namespace vorn {
namespace {

using test::ascii;
using test::toHex;

Bytes pattern(std::size_t length) {
    Bytes out(length);
    for (std::size_t i = 0; i < length; ++i) {
        // The factor 131 is odd, so the values repeat only after 256 bytes and neighbouring
        // 64-byte blocks differ; skipped or swapped blocks therefore change the digest.
        out[i] = static_cast<std::uint8_t>((i * 131 + 7) & 0xFF);
    }
    return out;
}

TEST(SHA256Impl, FipsVectorsAndOpenSslAgree) {
    EXPECT_EQ(toHex(SHA256Impl::encode(ascii("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(toHex(SHA256Impl::encode(Bytes())), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // around the padding boundary (55 bytes: one block, 56: two) and beyond
    for (std::size_t length : {1U, 55U, 56U, 63U, 64U, 65U, 119U, 120U, 1000U}) {
        SCOPED_TRACE(length);
        const Bytes data = pattern(length);
        EXPECT_EQ(SHA256Impl::encode(data), CryptoAdapter::digestOf("SHA-256", data));
    }
}

TEST(SHA256Impl, IncrementalFeedingAndReset) {
    const Bytes data = pattern(300);
    const Bytes whole = SHA256Impl::encode(data);
    SHA256Impl bytewise;
    for (std::uint8_t b : data) {
        bytewise.update(b);
    }
    EXPECT_EQ(bytewise.digest(), whole);
    for (std::size_t slice : {1U, 3U, 63U, 64U, 65U, 129U}) {
        SCOPED_TRACE(slice);
        SHA256Impl sliced;
        for (std::size_t at = 0; at < data.size(); at += slice) {
            // The last slice may be short: 300 bytes in slices of 129 go in as 129, 129 and 42.
            const std::size_t n = std::min(slice, data.size() - at);
            sliced.update(data, static_cast<std::int32_t>(at), static_cast<std::int32_t>(n));
        }
        EXPECT_EQ(sliced.digest(), whole);
        // digest resets: the next one is the empty message's
        EXPECT_EQ(sliced.digest(), SHA256Impl::encode(Bytes()));
    }
    EXPECT_EQ(bytewise.name(), "sha-256");
    EXPECT_EQ(bytewise.hashSize(), 32);
    EXPECT_EQ(bytewise.blockSize(), 64);
}

Sha1Frame freshFrame() {
    // The braces zero the whole frame, so the byte count and message words start at 0 before the
    // chaining words get their initial values.
    Sha1Frame frame{};
    for (int i = 0; i < 5; ++i) {
        frame[static_cast<std::size_t>(SHA1Constants::CHAINING + i)] =
            static_cast<std::int32_t>(SHA1Constants::INITIAL_HASH[static_cast<std::size_t>(i)]);
    }
    return frame;
}

Bytes chaining(const Sha1Frame& frame) {
    Bytes out;
    for (int i = 0; i < 5; ++i) {
        const auto w = static_cast<std::uint32_t>(frame[static_cast<std::size_t>(SHA1Constants::CHAINING + i)]);
        // Words come out highest byte first, the order in which a SHA-1 digest is written.
        for (int s = 24; s >= 0; s -= 8) {
            out.push_back(static_cast<std::uint8_t>(w >> s));
        }
    }
    return out;
}

Bytes padded(const Bytes& message) {
    Bytes out = message;
    out.push_back(0x80);
    // The last 8 bytes of a block are left for the length. A 3-byte message gets 52 zeros and
    // fills one block; with 56 bytes the 0x80 already passes position 56, so zeros run on to 120
    // and the total is 128.
    while (out.size() % 64 != 56) {
        out.push_back(0);
    }
    // The length is that of the original message in bits, so it must not be taken from the growing
    // output.
    const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    for (int s = 56; s >= 0; s -= 8) {
        out.push_back(static_cast<std::uint8_t>(bits >> s));
    }
    return out;
}

TEST(SHA1Impl, PaddedMessageThroughAnySplitGivesTheDigest) {
    for (std::size_t length : {0U, 3U, 55U, 56U, 64U, 200U}) {
        const Bytes message = pattern(length);
        const Bytes frameInput = padded(message);
        for (std::size_t split : {1U, 3U, 5U, 64U, 1000U}) {
            SCOPED_TRACE(std::to_string(length) + "/" + std::to_string(split));
            Sha1Frame frame = freshFrame();
            for (std::size_t at = 0; at < frameInput.size(); at += split) {
                // updateHash takes the index of the last byte, not one past it, hence the - 1. A
                // split of 1000 exceeds every padded input here and sends it in one call.
                const std::size_t end = std::min(at + split, frameInput.size()) - 1;
                SHA1Impl::updateHash(frame, frameInput, static_cast<std::int32_t>(at), static_cast<std::int32_t>(end));
            }
            EXPECT_EQ(chaining(frame), CryptoAdapter::digestOf("SHA-1", message));
            // Padded input is a multiple of 64 bytes, so the count must have wrapped back to 0.
            EXPECT_EQ(frame[SHA1Constants::BYTE_COUNT], 0);
        }
    }
}

TEST(SHA1Impl, PartialWordsFillWithoutCompressing) {
    Sha1Frame frame = freshFrame();
    const Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    SHA1Impl::updateHash(frame, bytes, 0, 2);
    // Start and end are equal, which means one byte: it completes the word that the previous call
    // left three quarters full.
    SHA1Impl::updateHash(frame, bytes, 3, 3);
    SHA1Impl::updateHash(frame, bytes, 4, 7);
    SHA1Impl::updateHash(frame, bytes, 4, 3);  // empty range
    EXPECT_EQ(frame[0], 0x01020304);
    EXPECT_EQ(frame[1], 0x05060708);
    EXPECT_EQ(frame[SHA1Constants::BYTE_COUNT], 8);
    // Eight bytes are far from a full block of 64, so the chaining words must still hold their
    // initial values.
    EXPECT_EQ(chaining(frame), chaining(freshFrame()));
}

}  // namespace
}  // namespace vorn
