#include <benchmark/benchmark.h>

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string_view>
#include <vector>

#include "crypto/CryptoAdapter.h"
#include "crypto/ProtocolLabels.h"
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
    const Bytes peer = VornCryptoServices::startKeyAgreement(profile).publicKey;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VornCryptoServices::answerKeyAgreement(peer, profile));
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

// One session message with bare OpenSSL 3, the least the wrapper must do:
// HMAC (with its digest) and AES-256-CBC fetched once; per message a MAC
// context copied from a keyless one, a cipher context, both freed (and so
// wiped) when the message is done, since keyed state is never kept; the key
// and IV labels built as the wrapper builds them (the IV's carries the
// counter); the ciphertext in a new buffer, as the wrapper returns it.
class BareSessionMessage {
public:
    BareSessionMessage() {
        char sha256[] = "SHA256";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, sha256, 0),
                                     OSSL_PARAM_construct_end()};
        EVP_MAC_CTX_set_params(keyless_, params);
    }
    ~BareSessionMessage() {
        EVP_MAC_CTX_free(keyless_);
        EVP_CIPHER_free(aes_);
        EVP_MAC_free(hmac_);
    }
    BareSessionMessage(const BareSessionMessage&) = delete;
    BareSessionMessage& operator=(const BareSessionMessage&) = delete;

    Bytes encrypt(const Bytes& message, const Bytes& secret, std::int32_t counter) {
        unsigned char key[32];
        unsigned char iv[32];
        char label[32];
        const std::string_view keyLabel = ProtocolLabels::SESSION_ENCRYPTION;
        const std::string_view ivLabel = ProtocolLabels::CLIENT_IV;
        mac(secret, keyLabel.data(), keyLabel.size(), key);
        std::copy(ivLabel.begin(), ivLabel.end(), label);
        char* end = std::to_chars(label + ivLabel.size(), label + sizeof label, counter).ptr;
        mac(secret, label, static_cast<std::size_t>(end - label), iv);
        Bytes out(message.size() + 16);
        int n = 0;
        int m = 0;
        EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex2(cipher, aes_, key, iv, nullptr);
        EVP_EncryptUpdate(cipher, out.data(), &n, message.data(), static_cast<int>(message.size()));
        EVP_EncryptFinal_ex(cipher, out.data() + n, &m);
        EVP_CIPHER_CTX_free(cipher);
        out.resize(static_cast<std::size_t>(n + m));
        OPENSSL_cleanse(key, sizeof key);
        return out;
    }

private:
    void mac(const Bytes& secret, const char* data, std::size_t length, unsigned char* out) {
        std::size_t written = 0;
        EVP_MAC_CTX* ctx = EVP_MAC_CTX_dup(keyless_);
        EVP_MAC_init(ctx, secret.data(), secret.size(), nullptr);
        EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(data), length);
        EVP_MAC_final(ctx, out, &written, 32);
        EVP_MAC_CTX_free(ctx);
    }

    EVP_MAC* hmac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_CIPHER* aes_ = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    EVP_MAC_CTX* keyless_ = EVP_MAC_CTX_new(hmac_);
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One session message: derived key (HMAC), derived IV (HMAC), AES-256-CBC.
// Each iteration also times the bare floor, alternately, so that the
// counter over_bare (the median of the pairs, goal 1.2) holds on a loaded
// machine; the reported time is the wrapper's alone. Both take the message
// and the secret as their callers hold them (the session cipher its
// OptBytes, the floor a plain buffer): neither side copies them per call.
void HmacDerivedProtection(benchmark::State& state) {
    const OptBytes secret = Bytes(32, 0x11);
    const OptBytes message = Bytes(static_cast<std::size_t>(state.range(0)), 0x22);
    BareSessionMessage bare;
    std::int32_t counter = 0;
    std::vector<double> ratios;
    const auto timed = [](const auto& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        const auto wrapped = [&] {
            benchmark::DoNotOptimize(VornCryptoServices::doUkpSessionEncryptMessage(
                message, secret, "HmacSHA256", "AES/CBC/PKCS5Padding", 256, counter, "UTF-8"));
        };
        const auto floor = [&] { benchmark::DoNotOptimize(bare.encrypt(*message, *secret, counter)); };
        // Which goes first changes every time, so neither gains from the other's warm caches.
        const bool wrapperFirst = counter % 2 == 0;
        const double first = wrapperFirst ? timed(wrapped) : timed(floor);
        const double second = wrapperFirst ? timed(floor) : timed(wrapped);
        const double wrapper = wrapperFirst ? first : second;
        ratios.push_back(wrapper / (wrapperFirst ? second : first));
        ++counter;
        state.SetIterationTime(wrapper);
    }
    state.counters["over_bare"] = median(ratios);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HmacDerivedProtection)->Arg(64)->Arg(4096)->UseManualTime();

void BareHmacHmacAesCbc(benchmark::State& state) {
    const Bytes secret(32, 0x11);
    const Bytes message(static_cast<std::size_t>(state.range(0)), 0x22);
    BareSessionMessage bare;
    std::int32_t counter = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bare.encrypt(message, secret, counter++));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BareHmacHmacAesCbc)->Arg(64)->Arg(4096);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
