#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string>

namespace vorn::bench {

// The public-key and symmetric operations made through OpenSSL while counting
// is on, on any thread. The benchmark that links this wraps the OpenSSL
// functions below at link time, so that every call of the project's libraries
// and of the benchmark itself passes here; OpenSSL's own inner calls do not.
class OperationCounts {
public:
    enum Kind : std::size_t {
        BASE_MULTIPLICATION,      // G·k
        POINT_MULTIPLICATION,     // P·k
        DOUBLE_MULTIPLICATION,    // G·b + P·a
        SIGNATURE,
        VERIFICATION,
        KEY_AGREEMENT,
        KEY_GENERATION,
        RSA_ENCRYPTION,
        RSA_DECRYPTION,
        KEY_FROM_PARTS,  // an EVP key built from its numbers or point
        POINT_ENCODING,
        POINT_DECODING,
        KEY_DECODING,  // a DER public or private key read
        HMAC,
        DIGEST,
        CIPHER,
        KINDS
    };
    using Counts = std::array<std::size_t, KINDS>;

    static void count(Kind kind) noexcept;
    // Counting is on from here to the end of the object's life, nested.
    class On {
    public:
        On() noexcept;
        ~On();
        On(const On&) = delete;
        On& operator=(const On&) = delete;
    };
    // Counting is off for the object's life (the other side's answers).
    class Off {
    public:
        Off() noexcept;
        ~Off();
        Off(const Off&) = delete;
        Off& operator=(const Off&) = delete;
    };

    static Counts take() noexcept;  // and start again from zero
    static const char* name(Kind kind) noexcept;
    // "name=count" for every kind with a count, blank-separated.
    static std::string describe(const Counts& counts);
};

}  // namespace vorn::bench
