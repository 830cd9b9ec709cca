#pragma once

#include <memory>

#include <openssl/ec.h>

#include "crypto/BigInteger.h"
#include "crypto/OsslHandles.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// A point of a named curve. Scalars may be negative or above the order:
// they are reduced modulo the order before multiplication.
class EcPoint {
public:
    EcPoint(std::shared_ptr<const EC_GROUP> group, EcPointHandle point);
    EcPoint(const EcPoint& other);
    EcPoint& operator=(const EcPoint& other);
    EcPoint(EcPoint&&) noexcept = default;
    EcPoint& operator=(EcPoint&&) noexcept = default;

    // Uncompressed SEC 1 encoding: 0x04, X, Y at field length (one 0x00 for
    // the point at infinity).
    Bytes getEncoded() const;
    bool isInfinity() const;
    EcPoint add(const EcPoint& other) const;
    EcPoint multiply(const BigInteger& scalar) const;
    bool equals(const EcPoint& other) const;

    const EC_POINT* get() const noexcept { return point_.get(); }
    const EC_GROUP* group() const noexcept { return group_.get(); }

private:
    std::shared_ptr<const EC_GROUP> group_;
    EcPointHandle point_;
};

}  // namespace vorn
