/*
 * Wraps one owned OpenSSL BIGNUM per object and turns it into and out of bytes and decimal text.
 * Signed byte forms pass through TwosComplement, since OpenSSL itself keeps a magnitude and a sign
 * flag. Arithmetic leaves its operands alone and returns a new object. A moved-from object holds a
 * null pointer and may only be destroyed or assigned to.
 */
#include "crypto/BigInteger.h"

#include <memory>
#include <new>
#include <utility>

#include <openssl/crypto.h>

#include "crypto/OsslHandles.h"
#include "protocol/messages/soap/TwosComplement.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

namespace {

BIGNUM* newBn() {
    BIGNUM* bn = BN_new();
    if (bn == nullptr) {
        throw std::bad_alloc();
    }
    return bn;
}

// OpenSSL returns 1 for success; any other result is reported here as lack of memory.
void check(int ok) {
    if (ok != 1) {
        throw std::bad_alloc();
    }
}

}  // namespace

BigInteger::BigInteger() : bn_(newBn()) {}

BigInteger::BigInteger(std::int64_t value) : bn_(newBn()) {
    // Negating in unsigned arithmetic keeps the lowest value defined: for -2^63 the magnitude is
    // 2^63, which a signed 64-bit integer cannot hold.
    const std::uint64_t magnitude =
        value < 0 ? ~static_cast<std::uint64_t>(value) + 1U : static_cast<std::uint64_t>(value);
    std::uint8_t raw[8];
    for (int i = 0; i < 8; ++i) {
        raw[i] = static_cast<std::uint8_t>(magnitude >> (56 - 8 * i));
    }
    if (BN_bin2bn(raw, 8, bn_) == nullptr) {
        throw std::bad_alloc();
    }
    BN_set_negative(bn_, value < 0 ? 1 : 0);
}

BigInteger::BigInteger(const BigInteger& other) : bn_(BN_dup(other.bn_)) {
    if (bn_ == nullptr) {
        throw std::bad_alloc();
    }
}

BigInteger::BigInteger(BigInteger&& other) noexcept : bn_(std::exchange(other.bn_, nullptr)) {}

BigInteger& BigInteger::operator=(const BigInteger& other) {
    if (this != &other) {
        // The copy is made first, so an allocation failure leaves this object unchanged; its
        // destructor then wipes the old value.
        BigInteger copy(other);
        std::swap(bn_, copy.bn_);
    }
    return *this;
}

BigInteger& BigInteger::operator=(BigInteger&& other) noexcept {
    // The old value moves into other and is wiped when other is destroyed.
    std::swap(bn_, other.bn_);
    return *this;
}

BigInteger::~BigInteger() {
    BN_clear_free(bn_);
}

BigInteger BigInteger::fromByteArray(std::span<const std::uint8_t> twos) {
    TwosComplement::Value value = TwosComplement::decode(twos);
    BigInteger result = fromUnsigned(value.magnitude);
    BN_set_negative(result.bn_, value.negative ? 1 : 0);
    // The decoded magnitude is a second copy of the value, so it is wiped once the BIGNUM holds
    // it.
    OPENSSL_cleanse(value.magnitude.data(), value.magnitude.size());
    return result;
}

BigInteger BigInteger::fromUnsigned(std::span<const std::uint8_t> magnitude) {
    BigInteger result;
    if (!magnitude.empty() &&
        BN_bin2bn(magnitude.data(), static_cast<int>(magnitude.size()), result.bn_) == nullptr) {
        throw std::bad_alloc();
    }
    return result;
}

BigInteger BigInteger::adopt(BIGNUM* bn) {
    BigInteger result;
    BN_clear_free(result.bn_);
    result.bn_ = bn;
    return result;
}

Bytes BigInteger::toByteArray() const {
    // Zero has no magnitude bytes, so encode receives an empty array.
    Bytes magnitude(static_cast<std::size_t>(BN_num_bytes(bn_)));
    BN_bn2bin(bn_, magnitude.data());
    Bytes out = TwosComplement::encode(magnitude, isNegative());
    OPENSSL_cleanse(magnitude.data(), magnitude.size());
    return out;
}

Bytes BigInteger::toUnsignedPadded(std::size_t length) const {
    Bytes out(length);
    // The sign is ignored and the result has a fixed width: 258 in four bytes is 00 00 01 02,
    // while one byte is too few and throws.
    if (BN_bn2binpad(bn_, out.data(), static_cast<int>(length)) < 0) {
        throw IllegalArgumentException(std::string("value does not fit in ") + std::to_string(length) + " bytes");
    }
    return out;
}

bool BigInteger::isNegative() const noexcept {
    return BN_is_negative(bn_) != 0 && BN_is_zero(bn_) == 0;
}

bool BigInteger::isZero() const noexcept {
    return BN_is_zero(bn_) != 0;
}

int BigInteger::signum() const noexcept {
    return isZero() ? 0 : (isNegative() ? -1 : 1);
}

int BigInteger::bitLength() const noexcept {
    return BN_num_bits(bn_);
}

int BigInteger::compareTo(const BigInteger& other) const noexcept {
    const int c = BN_cmp(bn_, other.bn_);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string BigInteger::toString() const {
    char* text = BN_bn2dec(bn_);
    if (text == nullptr) {
        throw std::bad_alloc();
    }
    std::string out(text);
    OPENSSL_free(text);
    return out;
}

BigInteger BigInteger::add(const BigInteger& other) const {
    BigInteger r;
    check(BN_add(r.bn_, bn_, other.bn_));
    return r;
}

BigInteger BigInteger::subtract(const BigInteger& other) const {
    BigInteger r;
    check(BN_sub(r.bn_, bn_, other.bn_));
    return r;
}

BigInteger BigInteger::multiply(const BigInteger& other) const {
    BigInteger r;
    BnCtx ctx(BN_CTX_new());
    check(ctx ? 1 : 0);
    check(BN_mul(r.bn_, bn_, other.bn_, ctx.get()));
    return r;
}

BigInteger BigInteger::mod(const BigInteger& modulus) const {
    if (modulus.signum() <= 0) {
        throw IllegalArgumentException(std::string("BigInteger: modulus not positive"));
    }
    BigInteger r;
    BnCtx ctx(BN_CTX_new());
    check(ctx ? 1 : 0);
    // BN_nnmod keeps the result between 0 and modulus - 1, so -7 mod 5 is 3 and not -2.
    check(BN_nnmod(r.bn_, bn_, modulus.bn_, ctx.get()));
    return r;
}

}  // namespace vorn
