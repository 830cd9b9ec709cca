/*
 * Pairs an OpenSSL point with the group it belongs to and offers encoding, comparison and
 * arithmetic on it. The group is shared between points, while each EcPoint owns its EC_POINT
 * alone. Arithmetic leaves its operands unchanged and returns a new point on the same group.
 */
#include "crypto/curves/EcPoint.h"

#include <new>

#include "crypto/CryptoAdapter.h"
#include "crypto/errors/CryptoOperationException.h"

namespace vorn {

namespace {

EcPointHandle newPoint(const EC_GROUP* group) {
    EcPointHandle p(EC_POINT_new(group));
    if (!p) {
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace

// Takes over the point handle. The point must have been created for this group, which is not
// checked here.
EcPoint::EcPoint(std::shared_ptr<const EC_GROUP> group, EcPointHandle point)
    : group_(std::move(group)), point_(std::move(point)) {}

EcPoint::EcPoint(const EcPoint& other) : group_(other.group_), point_(EC_POINT_dup(other.get(), other.group())) {
    if (!point_) {
        throw std::bad_alloc();
    }
}

EcPoint& EcPoint::operator=(const EcPoint& other) {
    if (this != &other) {
        // The duplicate is made first, so if allocation throws, the target keeps its old value.
        EcPoint copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Bytes EcPoint::getEncoded() const {
    BnCtx ctx(BN_CTX_new());
    // With a null buffer the call just reports the size needed, such as 65 bytes on P-256: 1 + 32
    // + 32.
    const std::size_t length =
        EC_POINT_point2oct(group(), get(), POINT_CONVERSION_UNCOMPRESSED, nullptr, 0, ctx.get());
    if (length == 0) {
        return Bytes{0x00};  // the point at infinity
    }
    Bytes out(length);
    EC_POINT_point2oct(group(), get(), POINT_CONVERSION_UNCOMPRESSED, out.data(), out.size(), ctx.get());
    return out;
}

bool EcPoint::isInfinity() const {
    return EC_POINT_is_at_infinity(group(), get()) == 1;
}

EcPoint EcPoint::add(const EcPoint& other) const {
    BnCtx ctx(BN_CTX_new());
    EcPointHandle r = newPoint(group());
    // Equal operands are doubled, and a point plus its negative gives infinity, so callers need no
    // special cases.
    if (EC_POINT_add(group(), r.get(), get(), other.get(), ctx.get()) != 1) {
        throw CryptoOperationException("point addition failed: " + CryptoAdapter::takeErrors());
    }
    return EcPoint(group_, std::move(r));
}

EcPoint EcPoint::multiply(const BigInteger& scalar) const {
    BnCtx ctx(BN_CTX_new());
    // Negative or oversized scalars are brought into [0, n-1] first.
    const BigInteger order = BigInteger::adopt(BN_dup(EC_GROUP_get0_order(group())));
    const BigInteger k = scalar.mod(order);
    EcPointHandle r = newPoint(group());
    // The null third argument leaves out the base point term, so the result is this point times k.
    if (EC_POINT_mul(group(), r.get(), nullptr, get(), k.get(), ctx.get()) != 1) {
        throw CryptoOperationException("point multiplication failed: " + CryptoAdapter::takeErrors());
    }
    return EcPoint(group_, std::move(r));
}

bool EcPoint::equals(const EcPoint& other) const {
    BnCtx ctx(BN_CTX_new());
    // Compares the points themselves, not their internal coordinates. An OpenSSL error returns -1
    // and so counts as not equal.
    return EC_POINT_cmp(group(), get(), other.get(), ctx.get()) == 0;
}

}  // namespace vorn
