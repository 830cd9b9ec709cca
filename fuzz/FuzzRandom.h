#pragma once

// Repeatable randomness for the run targets: the client's generator and
// OpenSSL's (key pairs, signature nonces, padding) both draw from one of two
// streams, the client's or the server's, each restarted from a fixed seed
// before an input. A run against the test peer draws the same client bytes
// whether the peer answers or the fuzzer's bytes do, so a reply recorded
// from the peer still proves itself when the fuzzer plays it back.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rand.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "crypto/VornCryptoServices.h"
#include "crypto/random/RandomProvider.h"
#include "crypto/random/SecureRandomSpi.h"

namespace vorn::fuzz {

class FuzzRandom {
public:
    enum class Side { CLIENT, SERVER };

    // Installs both generators for the rest of the process.
    static void install() {
        static const RAND_METHOD method = {seed, bytes, nullptr, add, bytes, status};
        if (RAND_set_rand_method(&method) != 1) {
            std::abort();
        }
        VornCryptoServices::setRandomProvider(std::make_shared<Provider>());
        restart();
    }
    // Both streams from their start again; the client's is in use.
    static void restart() {
        state(Side::CLIENT) = 0x243f6a8885a308d3ULL;
        state(Side::SERVER) = 0x13198a2e03707344ULL;
        current() = Side::CLIENT;
    }
    static void use(Side side) { current() = side; }

    static void fill(std::span<std::uint8_t> out) {
        std::uint64_t& s = state(current());
        for (std::size_t i = 0; i < out.size(); i += 8) {
            // splitmix64
            std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            z ^= z >> 31;
            for (std::size_t k = 0; k < 8 && i + k < out.size(); ++k) {
                out[i + k] = static_cast<std::uint8_t>(z >> (8 * k));
            }
        }
    }

    // Draws of the other side while it lives.
    class As {
    public:
        explicit As(Side side) : before_(current()) { use(side); }
        ~As() { use(before_); }
        As(const As&) = delete;
        As& operator=(const As&) = delete;

    private:
        Side before_;
    };

private:
    class Spi : public SecureRandomSpi {
    public:
        void engineSetSeed(const OptBytes&) override {}
        void engineNextBytes(std::span<std::uint8_t> output) override { fill(output); }
        Bytes engineGenerateSeed(std::int32_t count) override {
            Bytes out(static_cast<std::size_t>(count < 0 ? 0 : count));
            fill(out);
            return out;
        }
    };
    class Provider : public RandomProvider {
    public:
        Provider() : RandomProvider("Fuzz", 1.0, "repeatable streams") {}
        std::unique_ptr<SecureRandomSpi> newSecureRandom(std::string_view) const override {
            return std::make_unique<Spi>();
        }
    };

    static std::uint64_t& state(Side side) {
        static std::uint64_t states[2] = {};
        return states[side == Side::CLIENT ? 0 : 1];
    }
    static Side& current() {
        static Side side = Side::CLIENT;
        return side;
    }
    static int seed(const void*, int) { return 1; }
    static int add(const void*, int, double) { return 1; }
    static int status() { return 1; }
    static int bytes(unsigned char* out, int count) {
        fill(std::span<std::uint8_t>(out, static_cast<std::size_t>(count)));
        return 1;
    }
};

}  // namespace vorn::fuzz
