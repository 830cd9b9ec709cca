#pragma once

#include <memory>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

namespace vorn {

// Owning handles of OpenSSL objects, freed by their own free functions.
struct OsslDeleter {
    void operator()(EVP_PKEY* p) const noexcept { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const noexcept { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_MD_CTX* p) const noexcept { EVP_MD_CTX_free(p); }
    void operator()(EVP_CIPHER_CTX* p) const noexcept { EVP_CIPHER_CTX_free(p); }
    void operator()(EVP_MAC_CTX* p) const noexcept { EVP_MAC_CTX_free(p); }
    void operator()(BN_CTX* p) const noexcept { BN_CTX_free(p); }
    void operator()(EC_GROUP* p) const noexcept { EC_GROUP_free(p); }
    void operator()(EC_POINT* p) const noexcept { EC_POINT_clear_free(p); }
};

using EvpPkey = std::unique_ptr<EVP_PKEY, OsslDeleter>;
using EvpPkeyCtx = std::unique_ptr<EVP_PKEY_CTX, OsslDeleter>;
using EvpMdCtx = std::unique_ptr<EVP_MD_CTX, OsslDeleter>;
using EvpCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, OsslDeleter>;
using EvpMacCtx = std::unique_ptr<EVP_MAC_CTX, OsslDeleter>;
using BnCtx = std::unique_ptr<BN_CTX, OsslDeleter>;
using EcGroup = std::unique_ptr<EC_GROUP, OsslDeleter>;
using EcPointHandle = std::unique_ptr<EC_POINT, OsslDeleter>;

}  // namespace vorn
