#include <benchmark/benchmark.h>

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "crypto/CryptoAdapter.h"
#include "crypto/VornCryptoServices.h"

namespace vorn {
namespace {

constexpr const char* CURVE = "secp256r1";

// One Schnorr commitment: a uniform scalar and one base-point multiplication.
void SchnorrCommitment(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(VornCryptoServices::genVornCommit(CURVE));
    }
}
BENCHMARK(SchnorrCommitment);

void BareBasePointMultiplication(benchmark::State& state) {
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1);
    BIGNUM* k = BN_new();
    EC_POINT* p = EC_POINT_new(group);
    BN_CTX* ctx = BN_CTX_new();
    for (auto _ : state) {
        BN_priv_rand_range(k, EC_GROUP_get0_order(group));
        EC_POINT_mul(group, p, k, nullptr, nullptr, ctx);
        benchmark::DoNotOptimize(p);
    }
    BN_CTX_free(ctx);
    EC_POINT_free(p);
    BN_free(k);
    EC_GROUP_free(group);
}
BENCHMARK(BareBasePointMultiplication);

struct EcdhProfile : CryptoProfile {
    std::optional<std::string> getAsymetricKeyAlgorithm() const override { return "EC"; }
    std::int32_t getAsymetricKeySize() const override { return 0; }
    std::optional<std::string> getECGenParameterSpec() const override { return std::string(CURVE); }
    std::optional<std::string> getInitKeyAgreementAlgorithmName() const override { return "ECDH/TlsPremasterSecret"; }
};

// The responder's ECDH step: key generation, peer decoding, derivation, encoding.
void EcdhStep2(benchmark::State& state) {
    const EcdhProfile profile;
    const Bytes peer = VornCryptoServices::keyAgreementProtocolStep1(profile).publicKey;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VornCryptoServices::keyAgreementProtocolStep2(peer, profile));
    }
}
BENCHMARK(EcdhStep2);

void BareEcdh(benchmark::State& state) {
    EVP_PKEY* peer = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    for (auto _ : state) {
        EVP_PKEY* own = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(own, nullptr);
        unsigned char secret[32];
        std::size_t length = sizeof secret;
        EVP_PKEY_derive_init(ctx);
        EVP_PKEY_derive_set_peer(ctx, peer);
        EVP_PKEY_derive(ctx, secret, &length);
        benchmark::DoNotOptimize(secret);
        EVP_PKEY_CTX_free(ctx);
        EVP_PKEY_free(own);
    }
    EVP_PKEY_free(peer);
}
BENCHMARK(BareEcdh);

// One session message: derived key (HMAC), derived IV (HMAC), AES-256-CBC.
void HmacDerivedProtection(benchmark::State& state) {
    const Bytes secret(32, 0x11);
    const Bytes message(static_cast<std::size_t>(state.range(0)), 0x22);
    std::int32_t counter = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VornCryptoServices::doUkpSessionEncryptMessage(
            message, secret, "HmacSHA256", "AES/CBC/PKCS5Padding", 256, counter++, "UTF-8"));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HmacDerivedProtection)->Arg(64)->Arg(4096);

void BareHmacHmacAesCbc(benchmark::State& state) {
    const Bytes secret(32, 0x11);
    const Bytes message(static_cast<std::size_t>(state.range(0)), 0x22);
    Bytes out(message.size() + 16);
    for (auto _ : state) {
        unsigned char key[32];
        unsigned char iv[32];
        unsigned int length = 0;
        HMAC(EVP_sha256(), secret.data(), 32, reinterpret_cast<const unsigned char*>("label-key!"), 10, key, &length);
        HMAC(EVP_sha256(), secret.data(), 32, reinterpret_cast<const unsigned char*>("label1"), 6, iv, &length);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0;
        int m = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
        EVP_EncryptUpdate(ctx, out.data(), &n, message.data(), static_cast<int>(message.size()));
        EVP_EncryptFinal_ex(ctx, out.data() + n, &m);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BareHmacHmacAesCbc)->Arg(64)->Arg(4096);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
