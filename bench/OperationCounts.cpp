#include "OperationCounts.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace vorn::bench {

namespace {

std::atomic<int>& depth() {
    static std::atomic<int> value{0};
    return value;
}

std::array<std::atomic<std::size_t>, OperationCounts::KINDS>& counters() {
    static std::array<std::atomic<std::size_t>, OperationCounts::KINDS> values{};
    return values;
}

}  // namespace

void OperationCounts::count(Kind kind) noexcept {
    if (depth().load(std::memory_order_relaxed) > 0) {
        counters()[kind].fetch_add(1, std::memory_order_relaxed);
    }
}

OperationCounts::On::On() noexcept { depth().fetch_add(1); }
OperationCounts::On::~On() { depth().fetch_sub(1); }
OperationCounts::Off::Off() noexcept { depth().fetch_sub(1); }
OperationCounts::Off::~Off() { depth().fetch_add(1); }

OperationCounts::Counts OperationCounts::take() noexcept {
    Counts out{};
    for (std::size_t i = 0; i < KINDS; ++i) {
        out[i] = counters()[i].exchange(0);
    }
    return out;
}

const char* OperationCounts::name(Kind kind) noexcept {
    static constexpr const char* names[KINDS] = {
        "G_mul",    "P_mul",       "double_mul",  "sign",          "verify",        "agree",
        "keygen",   "rsa_encrypt", "rsa_decrypt", "key_from_parts", "point_encode", "point_decode",
        "key_decode", "hmac",      "digest",      "cipher",
    };
    return names[kind];
}

std::string OperationCounts::describe(const Counts& counts) {
    std::string out;
    for (std::size_t i = 0; i < KINDS; ++i) {
        if (counts[i] > 0) {
            out += (out.empty() ? "" : " ") + std::string(name(static_cast<Kind>(i))) + "=" + std::to_string(counts[i]);
        }
    }
    return out;
}

}  // namespace vorn::bench

// The wrapped OpenSSL functions (linked with --wrap=NAME): each counts, then
// calls the real one. Calls that only ask for a size are not counted.
using vorn::bench::OperationCounts;

extern "C" {

int __real_EC_POINT_mul(const EC_GROUP*, EC_POINT*, const BIGNUM*, const EC_POINT*, const BIGNUM*, BN_CTX*);
int __wrap_EC_POINT_mul(const EC_GROUP* group, EC_POINT* r, const BIGNUM* n, const EC_POINT* q, const BIGNUM* m,
                        BN_CTX* ctx) {
    OperationCounts::count(n != nullptr && q != nullptr   ? OperationCounts::DOUBLE_MULTIPLICATION
                           : q != nullptr                 ? OperationCounts::POINT_MULTIPLICATION
                                                          : OperationCounts::BASE_MULTIPLICATION);
    return __real_EC_POINT_mul(group, r, n, q, m, ctx);
}

int __real_EVP_DigestSign(EVP_MD_CTX*, unsigned char*, size_t*, const unsigned char*, size_t);
int __wrap_EVP_DigestSign(EVP_MD_CTX* ctx, unsigned char* sig, size_t* siglen, const unsigned char* tbs,
                          size_t tbslen) {
    if (sig != nullptr) {
        OperationCounts::count(OperationCounts::SIGNATURE);
    }
    return __real_EVP_DigestSign(ctx, sig, siglen, tbs, tbslen);
}

int __real_EVP_DigestVerify(EVP_MD_CTX*, const unsigned char*, size_t, const unsigned char*, size_t);
int __wrap_EVP_DigestVerify(EVP_MD_CTX* ctx, const unsigned char* sig, size_t siglen, const unsigned char* tbs,
                            size_t tbslen) {
    OperationCounts::count(OperationCounts::VERIFICATION);
    return __real_EVP_DigestVerify(ctx, sig, siglen, tbs, tbslen);
}

int __real_EVP_PKEY_derive(EVP_PKEY_CTX*, unsigned char*, size_t*);
int __wrap_EVP_PKEY_derive(EVP_PKEY_CTX* ctx, unsigned char* key, size_t* keylen) {
    if (key != nullptr) {
        OperationCounts::count(OperationCounts::KEY_AGREEMENT);
    }
    return __real_EVP_PKEY_derive(ctx, key, keylen);
}

int __real_EVP_PKEY_keygen(EVP_PKEY_CTX*, EVP_PKEY**);
int __wrap_EVP_PKEY_keygen(EVP_PKEY_CTX* ctx, EVP_PKEY** key) {
    OperationCounts::count(OperationCounts::KEY_GENERATION);
    return __real_EVP_PKEY_keygen(ctx, key);
}

int __real_EVP_PKEY_encrypt(EVP_PKEY_CTX*, unsigned char*, size_t*, const unsigned char*, size_t);
int __wrap_EVP_PKEY_encrypt(EVP_PKEY_CTX* ctx, unsigned char* out, size_t* outlen, const unsigned char* in,
                            size_t inlen) {
    if (out != nullptr) {
        OperationCounts::count(OperationCounts::RSA_ENCRYPTION);
    }
    return __real_EVP_PKEY_encrypt(ctx, out, outlen, in, inlen);
}

int __real_EVP_PKEY_decrypt(EVP_PKEY_CTX*, unsigned char*, size_t*, const unsigned char*, size_t);
int __wrap_EVP_PKEY_decrypt(EVP_PKEY_CTX* ctx, unsigned char* out, size_t* outlen, const unsigned char* in,
                            size_t inlen) {
    if (out != nullptr) {
        OperationCounts::count(OperationCounts::RSA_DECRYPTION);
    }
    return __real_EVP_PKEY_decrypt(ctx, out, outlen, in, inlen);
}

int __real_EVP_PKEY_fromdata(EVP_PKEY_CTX*, EVP_PKEY**, int, OSSL_PARAM*);
int __wrap_EVP_PKEY_fromdata(EVP_PKEY_CTX* ctx, EVP_PKEY** key, int selection, OSSL_PARAM* params) {
    OperationCounts::count(OperationCounts::KEY_FROM_PARTS);
    return __real_EVP_PKEY_fromdata(ctx, key, selection, params);
}

size_t __real_EC_POINT_point2oct(const EC_GROUP*, const EC_POINT*, point_conversion_form_t, unsigned char*, size_t,
                                 BN_CTX*);
size_t __wrap_EC_POINT_point2oct(const EC_GROUP* group, const EC_POINT* p, point_conversion_form_t form,
                                 unsigned char* buf, size_t len, BN_CTX* ctx) {
    if (buf != nullptr) {
        OperationCounts::count(OperationCounts::POINT_ENCODING);
    }
    return __real_EC_POINT_point2oct(group, p, form, buf, len, ctx);
}

int __real_EC_POINT_oct2point(const EC_GROUP*, EC_POINT*, const unsigned char*, size_t, BN_CTX*);
int __wrap_EC_POINT_oct2point(const EC_GROUP* group, EC_POINT* p, const unsigned char* buf, size_t len,
                              BN_CTX* ctx) {
    OperationCounts::count(OperationCounts::POINT_DECODING);
    return __real_EC_POINT_oct2point(group, p, buf, len, ctx);
}

EVP_PKEY* __real_d2i_PUBKEY(EVP_PKEY**, const unsigned char**, long);
EVP_PKEY* __wrap_d2i_PUBKEY(EVP_PKEY** a, const unsigned char** pp, long length) {
    OperationCounts::count(OperationCounts::KEY_DECODING);
    return __real_d2i_PUBKEY(a, pp, length);
}

EVP_PKEY* __real_EVP_PKCS82PKEY(const PKCS8_PRIV_KEY_INFO*);
EVP_PKEY* __wrap_EVP_PKCS82PKEY(const PKCS8_PRIV_KEY_INFO* info) {
    OperationCounts::count(OperationCounts::KEY_DECODING);
    return __real_EVP_PKCS82PKEY(info);
}

int __real_EVP_MAC_final(EVP_MAC_CTX*, unsigned char*, size_t*, size_t);
int __wrap_EVP_MAC_final(EVP_MAC_CTX* ctx, unsigned char* out, size_t* outl, size_t outsize) {
    if (out != nullptr) {
        OperationCounts::count(OperationCounts::HMAC);
    }
    return __real_EVP_MAC_final(ctx, out, outl, outsize);
}

int __real_EVP_DigestFinal_ex(EVP_MD_CTX*, unsigned char*, unsigned int*);
int __wrap_EVP_DigestFinal_ex(EVP_MD_CTX* ctx, unsigned char* md, unsigned int* size) {
    OperationCounts::count(OperationCounts::DIGEST);
    return __real_EVP_DigestFinal_ex(ctx, md, size);
}

int __real_EVP_CipherFinal_ex(EVP_CIPHER_CTX*, unsigned char*, int*);
int __wrap_EVP_CipherFinal_ex(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl) {
    OperationCounts::count(OperationCounts::CIPHER);
    return __real_EVP_CipherFinal_ex(ctx, out, outl);
}

}  // extern "C"
