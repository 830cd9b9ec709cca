#pragma once

#include <memory>

#include <openssl/evp.h>

namespace vorn {

// A public or private key object (shared: a key pair hands out both halves
// of one OpenSSL key).
class AsymmetricKey {
public:
    AsymmetricKey() = default;
    explicit AsymmetricKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
    EVP_PKEY* get() const noexcept { return key_.get(); }
    explicit operator bool() const noexcept { return key_ != nullptr; }

private:
    std::shared_ptr<EVP_PKEY> key_;
};

// A generated key pair: the same OpenSSL key serves as either half.
struct AsymmetricKeyPair {
    AsymmetricKey publicKey;
    AsymmetricKey privateKey;
};

}  // namespace vorn
