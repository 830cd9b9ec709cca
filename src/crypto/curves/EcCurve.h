#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <openssl/ec.h>

#include "crypto/BigInteger.h"
#include "crypto/curves/EcPoint.h"

namespace vorn {

// The parameters of a named curve: the group with its base point G, order n
// and cofactor, and the field size.
class EcCurve {
public:
    // Absent for a name OpenSSL does not know (the empty name included).
    static std::optional<EcCurve> byName(std::string_view name);

    const std::string& name() const noexcept { return opensslName_; }
    const BigInteger& order() const noexcept { return order_; }
    const BigInteger& cofactor() const noexcept { return cofactor_; }
    int fieldBits() const;
    std::size_t fieldBytes() const { return static_cast<std::size_t>((fieldBits() + 7) / 8); }
    EcPoint generator() const;
    // G·k, with the base point's precomputation; k is reduced modulo n first.
    EcPoint multiplyGenerator(const BigInteger& k) const;
    // G·b + P·a in one pass.
    EcPoint multiplyAdd(const BigInteger& b, const EcPoint& p, const BigInteger& a) const;
    // SEC 1 point, compressed or uncompressed; CryptoOperationException when
    // the bytes are no point of this curve.
    EcPoint decodePoint(std::span<const std::uint8_t> encoded) const;
    std::shared_ptr<const EC_GROUP> group() const noexcept { return group_; }

private:
    EcCurve() = default;
    static std::optional<EcCurve> build(std::string_view name);
    std::string opensslName_;
    std::shared_ptr<const EC_GROUP> group_;
    BigInteger order_;
    BigInteger cofactor_;
};

}  // namespace vorn
