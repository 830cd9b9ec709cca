#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <openssl/bn.h>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// An arbitrary-precision signed integer over OpenSSL's BIGNUM. Byte forms are
// big-endian minimal two's complement, as peers send them. The value is wiped
// when freed, since scalars and nonces live here.
class BigInteger {
public:
    BigInteger();                        // zero
    explicit BigInteger(std::int64_t value);
    BigInteger(const BigInteger& other);
    BigInteger(BigInteger&& other) noexcept;
    BigInteger& operator=(const BigInteger& other);
    BigInteger& operator=(BigInteger&& other) noexcept;
    ~BigInteger();

    // Signed two's-complement bytes; an empty array throws
    // IllegalArgumentException("Zero length BigInteger").
    static BigInteger fromByteArray(std::span<const std::uint8_t> twos);
    // Unsigned big-endian magnitude (may be empty: zero).
    static BigInteger fromUnsigned(std::span<const std::uint8_t> magnitude);
    // Takes ownership of `bn`.
    static BigInteger adopt(BIGNUM* bn);

    // Minimal two's complement: 00 80 for 128, one 00 byte for zero.
    Bytes toByteArray() const;
    // Magnitude, left-padded to `length` bytes (throws when it does not fit).
    Bytes toUnsignedPadded(std::size_t length) const;

    bool isNegative() const noexcept;
    bool isZero() const noexcept;
    int signum() const noexcept;
    int bitLength() const noexcept;  // of the magnitude
    int compareTo(const BigInteger& other) const noexcept;
    std::string toString() const;    // decimal

    BigInteger add(const BigInteger& other) const;
    BigInteger subtract(const BigInteger& other) const;
    BigInteger multiply(const BigInteger& other) const;
    // Non-negative remainder for a positive modulus.
    BigInteger mod(const BigInteger& modulus) const;

    const BIGNUM* get() const noexcept { return bn_; }
    BIGNUM* get() noexcept { return bn_; }

    bool operator==(const BigInteger& other) const noexcept { return compareTo(other) == 0; }

private:
    BIGNUM* bn_;
};

}  // namespace vorn
