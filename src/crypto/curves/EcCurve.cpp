/*
 * Resolves curve names to OpenSSL groups and does the arithmetic that starts from a curve's base
 * point. A lookup goes through byName, which returns a cached curve or calls build. Copies of an
 * EcCurve share one group through a shared_ptr, and the points created here hold it too, so a
 * point may outlive its curve. Scalars are reduced modulo the order before they reach OpenSSL.
 */
#include "crypto/curves/EcCurve.h"

#include <map>
#include <mutex>
#include <new>

#include <openssl/err.h>
#include <openssl/objects.h>

#include "crypto/CryptoAdapter.h"
#include "crypto/errors/CryptoOperationException.h"

namespace vorn {

std::optional<EcCurve> EcCurve::byName(std::string_view name) {
    // Groups are built once per name and shared read-only afterwards.
    static std::mutex mutex;
    // The transparent std::less<> lets find take the string_view without building a std::string.
    static std::map<std::string, std::optional<EcCurve>, std::less<>> cache;
    {
        std::lock_guard lock(mutex);
        auto it = cache.find(name);
        if (it != cache.end()) {
            return it->second;
        }
    }
    // Built outside the lock, so two threads may build the same name at once. The later emplace
    // then changes nothing, and each caller still gets a usable curve.
    std::optional<EcCurve> curve = build(name);
    if (curve) {  // names peers made up are not kept
        std::lock_guard lock(mutex);
        cache.emplace(std::string(name), curve);
    }
    return curve;
}

std::optional<EcCurve> EcCurve::build(std::string_view name) {
    const std::string ossl = CryptoAdapter::curveName(name);
    if (ossl.empty()) {
        return std::nullopt;
    }
    EcGroup group(EC_GROUP_new_by_curve_name(OBJ_sn2nid(ossl.c_str())));
    if (!group) {
        // Empties OpenSSL's per-thread error queue, so a later failure does not report this one.
        ERR_clear_error();
        return std::nullopt;
    }
    EcCurve curve;
    curve.opensslName_ = ossl;
    // The get0 calls return pointers the group still owns, so each number is duplicated before
    // adopt takes it.
    curve.order_ = BigInteger::adopt(BN_dup(EC_GROUP_get0_order(group.get())));
    curve.cofactor_ = BigInteger::adopt(BN_dup(EC_GROUP_get0_cofactor(group.get())));
    curve.group_ = std::shared_ptr<const EC_GROUP>(group.release(), [](const EC_GROUP* g) {
        EC_GROUP_free(const_cast<EC_GROUP*>(g));
    });
    return curve;
}

// Not always a multiple of 8: P-521 gives 521, which fieldBytes rounds up to 66.
int EcCurve::fieldBits() const {
    return EC_GROUP_get_degree(group_.get());
}

EcPoint EcCurve::generator() const {
    EcPointHandle g(EC_POINT_dup(EC_GROUP_get0_generator(group_.get()), group_.get()));
    if (!g) {
        throw std::bad_alloc();
    }
    return EcPoint(group_, std::move(g));
}

EcPoint EcCurve::multiplyGenerator(const BigInteger& k) const {
    // For example, k = n + 2 yields G·2, and k = n yields the point at infinity.
    const BigInteger reduced = k.mod(order_);
    EcPointHandle r(EC_POINT_new(group_.get()));
    BnCtx ctx(BN_CTX_new());
    if (!r || EC_POINT_mul(group_.get(), r.get(), reduced.get(), nullptr, nullptr, ctx.get()) != 1) {
        throw CryptoOperationException("point multiplication failed: " + CryptoAdapter::takeErrors());
    }
    return EcPoint(group_, std::move(r));
}

EcPoint EcCurve::multiplyAdd(const BigInteger& b, const EcPoint& p, const BigInteger& a) const {
    const BigInteger rb = b.mod(order_);
    const BigInteger ra = a.mod(order_);
    EcPointHandle r(EC_POINT_new(group_.get()));
    BnCtx ctx(BN_CTX_new());
    // EC_POINT_mul takes the base point's scalar first, then the other point with its own: rb
    // belongs to G, ra to p.
    if (!r || EC_POINT_mul(group_.get(), r.get(), rb.get(), p.get(), ra.get(), ctx.get()) != 1) {
        throw CryptoOperationException("point multiplication failed: " + CryptoAdapter::takeErrors());
    }
    return EcPoint(group_, std::move(r));
}

EcPoint EcCurve::decodePoint(std::span<const std::uint8_t> encoded) const {
    EcPointHandle p(EC_POINT_new(group_.get()));
    BnCtx ctx(BN_CTX_new());
    // OpenSSL itself rejects coordinates that do not satisfy the curve equation. A single 0x00
    // byte is accepted and decodes to the point at infinity.
    if (!p || encoded.empty() ||
        EC_POINT_oct2point(group_.get(), p.get(), encoded.data(), encoded.size(), ctx.get()) != 1) {
        ERR_clear_error();
        throw CryptoOperationException(std::string("Invalid point encoding"));
    }
    return EcPoint(group_, std::move(p));
}

}  // namespace vorn
