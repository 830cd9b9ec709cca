/*
 * Computes SHA-256 by supplying the compression, padding and output encoding that BaseHash calls
 * for. Full blocks arrive in transform, which replaces the chaining value h_ with the result of
 * the stateless sha function. At the end, padBuffer completes the last block and getResult writes
 * h_ out big-endian. The words are stored signed but computed unsigned, so additions wrap modulo
 * 2^32.
 */
#include "crypto/digests/SHA256Impl.h"

namespace vorn {

namespace {

constexpr std::array<std::uint32_t, 64> K = {
    0x428a2f98U, 0x71374491U, 0xb5c0fbcfU, 0xe9b5dba5U, 0x3956c25bU, 0x59f111f1U, 0x923f82a4U, 0xab1c5ed5U,
    0xd807aa98U, 0x12835b01U, 0x243185beU, 0x550c7dc3U, 0x72be5d74U, 0x80deb1feU, 0x9bdc06a7U, 0xc19bf174U,
    0xe49b69c1U, 0xefbe4786U, 0x0fc19dc6U, 0x240ca1ccU, 0x2de92c6fU, 0x4a7484aaU, 0x5cb0a9dcU, 0x76f988daU,
    0x983e5152U, 0xa831c66dU, 0xb00327c8U, 0xbf597fc7U, 0xc6e00bf3U, 0xd5a79147U, 0x06ca6351U, 0x14292967U,
    0x27b70a85U, 0x2e1b2138U, 0x4d2c6dfcU, 0x53380d13U, 0x650a7354U, 0x766a0abbU, 0x81c2c92eU, 0x92722c85U,
    0xa2bfe8a1U, 0xa81a664bU, 0xc24b8b70U, 0xc76c51a3U, 0xd192e819U, 0xd6990624U, 0xf40e3585U, 0x106aa070U,
    0x19a4c116U, 0x1e376c08U, 0x2748774cU, 0x34b0bcb5U, 0x391c0cb3U, 0x4ed8aa4aU, 0x5b9cca4fU, 0x682e6ff3U,
    0x748f82eeU, 0x78a5636fU, 0x84c87814U, 0x8cc70208U, 0x90befffaU, 0xa4506cebU, 0xbef9a3f7U, 0xc67178f2U};

constexpr std::array<std::uint32_t, 8> H0 = {0x6a09e667U, 0xbb67ae85U, 0x3c6ef372U, 0xa54ff53aU,
                                             0x510e527fU, 0x9b05688cU, 0x1f83d9abU, 0x5be0cd19U};

// n must lie in 1..31, since a count of 0 would shift by 32, which is undefined for a 32-bit
// value.
constexpr std::uint32_t rotr(std::uint32_t x, unsigned n) {
    return (x >> n) | (x << (32U - n));
}

}  // namespace

SHA256Impl::SHA256Impl() : BaseHash("sha-256", 32, 64) {
    init();
}

// The caller must supply 64 readable bytes from offset, as there is no range check here. The
// chaining value is returned as a new State, so h may refer to the very object the result is
// assigned to.
SHA256Impl::State SHA256Impl::sha(const State& h, std::span<const std::uint8_t> input, std::int32_t offset) {
    std::array<std::uint32_t, 64> w{};
    for (std::size_t t = 0; t < 16; ++t) {
        const std::size_t i = static_cast<std::size_t>(offset) + 4 * t;
        w[t] = (static_cast<std::uint32_t>(input[i]) << 24) | (static_cast<std::uint32_t>(input[i + 1]) << 16) |
               (static_cast<std::uint32_t>(input[i + 2]) << 8) | static_cast<std::uint32_t>(input[i + 3]);
    }
    for (std::size_t t = 16; t < 64; ++t) {
        const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::array<std::uint32_t, 8> v{};
    for (std::size_t i = 0; i < 8; ++i) {
        v[i] = static_cast<std::uint32_t>(h[i]);
    }
    auto [a, b, c, d, e, f, g, hh] = v;
    for (std::size_t t = 0; t < 64; ++t) {
        const std::uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[t] + w[t];
        const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        hh = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // v still holds the input chaining value because the rounds worked on copies; the final sum
    // needs both.
    const std::array<std::uint32_t, 8> work = {a, b, c, d, e, f, g, hh};
    State out{};
    for (std::size_t i = 0; i < 8; ++i) {
        out[i] = static_cast<std::int32_t>(v[i] + work[i]);
    }
    return out;
}

Bytes SHA256Impl::encode(std::span<const std::uint8_t> data) {
    SHA256Impl digest;
    digest.update(data);
    return digest.digest();
}

// The tail is 0x80, zeros and the 64-bit message length in bits, sized to end on a block boundary.
// For 3 bytes, padding is 53 and the tail 61, giving 64 in total with a length field of 24. From
// 56 held bytes on, the length field no longer fits, so another block is added: at n = 60 the tail
// is 68 bytes and the total 128.
Bytes SHA256Impl::padBuffer() const {
    const auto n = static_cast<std::int32_t>(byteCount() % 64);
    const std::int32_t padding = n < 56 ? 56 - n : 120 - n;
    Bytes result(static_cast<std::size_t>(padding + 8));
    result[0] = 0x80;
    const std::uint64_t bits = static_cast<std::uint64_t>(byteCount()) << 3;
    for (int i = 0; i < 8; ++i) {
        result[static_cast<std::size_t>(padding + i)] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    }
    return result;
}

Bytes SHA256Impl::getResult() const {
    Bytes out(32);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto word = static_cast<std::uint32_t>(h_[i]);
        out[4 * i] = static_cast<std::uint8_t>(word >> 24);
        out[4 * i + 1] = static_cast<std::uint8_t>(word >> 16);
        out[4 * i + 2] = static_cast<std::uint8_t>(word >> 8);
        out[4 * i + 3] = static_cast<std::uint8_t>(word);
    }
    return out;
}

// Reloads the initial chaining value; without it, a reused object would continue from the previous
// message's final state.
void SHA256Impl::resetContext() {
    for (std::size_t i = 0; i < 8; ++i) {
        h_[i] = static_cast<std::int32_t>(H0[i]);
    }
}

void SHA256Impl::transform(std::span<const std::uint8_t> block, std::int32_t offset) {
    h_ = sha(h_, block, offset);
}

}  // namespace vorn
