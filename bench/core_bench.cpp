// One open of an identity against the test peer, per protocol variant, timed
// for the client's side alone (the peer's answers and the message text are
// taken out), beside the bare OpenSSL operations that the same open performs
// on the client: its scalar multiplications or RSA operations, HMACs, digests
// and cipher calls.
#include <benchmark/benchmark.h>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/obj_mac.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "RecordingIOEnv.h"
#include "TestRunDriver.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/VornCoreStoreEnv.h"

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;

// The peer's sender, timing what is not the client's: the text of both
// messages and the peer's answer.
class TimedSender : public VornPeerSender {
public:
    using VornPeerSender::VornPeerSender;
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override {
        const auto start = Clock::now();
        auto answer = VornPeerSender::transportXML(request);
        outside += Clock::now() - start;
        return answer;
    }
    Clock::duration outside{};
};

struct Variant {
    APTypeName type;
    std::optional<std::string> agreement;
};

Variant variantOf(std::int64_t index) {
    switch (index) {
        case 0:
            return {APTypeName::AP_4_UKP, std::string("DH/AES/CBC/PKCS5Padding")};
        case 1:
            return {APTypeName::AP_5_UKP2, std::string("ECDH/AES/CBC/PKCS5Padding")};
        default:
            return {APTypeName::AP_6_UKP3, std::string("ECDH/AES/CBC/PKCS5Padding")};
    }
}

void BM_ClientOpen(benchmark::State& state) {
    const Variant v = variantOf(state.range(0));
    PeerSetup setup;
    setup.variant = v.type;
    setup.keyAgreement = v.agreement;
    VornPeer peer(setup);
    auto sender = std::make_shared<TimedSender>(peer);
    auto store = std::make_shared<VornCoreInMemoryStore>();
    auto io = std::make_shared<test::RecordingIOEnv>();
    peer.expect(VornPeer::Operation::INIT);
    if (test::TestRunDriver(store, io, sender).run().error) {
        state.SkipWithError("init failed");
        return;
    }
    peer.expect(VornPeer::Operation::OPEN);
    for (auto _ : state) {
        sender->outside = {};
        test::TestRunDriver driver(store, io, sender);
        const auto start = Clock::now();
        const auto outcome = driver.run();
        const auto total = Clock::now() - start;
        if (!outcome.authKey || outcome.authKey != peer.expectedAuthKey()) {
            state.SkipWithError("open failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(total - sender->outside).count());
    }
}
BENCHMARK(BM_ClientOpen)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->ArgName("variant");

// --- the bare operations of the client's side of one open

struct Ec {
    Ec() : group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1), EC_GROUP_free), ctx(BN_CTX_new(), BN_CTX_free) {}
    std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)> group;
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx;
};

void hmac(const std::vector<unsigned char>& key, const std::vector<unsigned char>& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out, &length);
    benchmark::DoNotOptimize(out);
}

void digest(const EVP_MD* md, const std::vector<unsigned char>& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
    benchmark::DoNotOptimize(out);
}

void aesCbc(bool encrypt, const std::vector<unsigned char>& key, const std::vector<unsigned char>& data) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> c(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const unsigned char iv[16] = {};
    std::vector<unsigned char> out(data.size() + 32);
    int n = 0;
    int m = 0;
    EVP_CipherInit_ex(c.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv, encrypt ? 1 : 0);
    EVP_CipherUpdate(c.get(), out.data(), &n, data.data(), static_cast<int>(data.size()));
    EVP_CipherFinal_ex(c.get(), out.data() + n, &m);
    benchmark::DoNotOptimize(out);
}

// What every variant does alike: 16 HMACs (anti-copy key, hardware-check key
// and IV, the two enciphered parameter items with key and IV each, four
// vector MACs of two HMACs each, the authentication key), three cipher calls
// and the digests of the anti-copy value and the device's identification.
void shared(const std::vector<unsigned char>& key, const std::vector<unsigned char>& data) {
    for (int i = 0; i < 16; ++i) {
        hmac(key, data);
    }
    std::vector<unsigned char> ciphertext(48, 7);
    aesCbc(false, key, ciphertext);
    aesCbc(true, key, data);
    aesCbc(true, key, data);
    digest(EVP_sha256(), data);
    digest(EVP_sha1(), data);
}

std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> generate(const char* type, int bits) {
    EVP_PKEY* key = nullptr;
    if (std::string(type) == "EC") {
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    } else {
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits));
    }
    if (key == nullptr) {
        throw std::runtime_error("keygen");
    }
    return {key, EVP_PKEY_free};
}

std::vector<unsigned char> sign(EVP_PKEY* key, const std::vector<unsigned char>& data) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> c(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    EVP_DigestSignInit(c.get(), nullptr, EVP_sha256(), nullptr, key);
    EVP_DigestSign(c.get(), nullptr, &length, data.data(), data.size());
    std::vector<unsigned char> out(length);
    EVP_DigestSign(c.get(), out.data(), &length, data.data(), data.size());
    out.resize(length);
    return out;
}

void verify(EVP_PKEY* key, const std::vector<unsigned char>& data, const std::vector<unsigned char>& signature) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> c(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestVerifyInit(c.get(), nullptr, EVP_sha256(), nullptr, key);
    benchmark::DoNotOptimize(EVP_DigestVerify(c.get(), signature.data(), signature.size(), data.data(), data.size()));
}

void BM_BareOperations(benchmark::State& state) {
    const std::vector<unsigned char> key(16, 3);
    const std::vector<unsigned char> data(400, 5);
    const auto variant = state.range(0);
    Ec ec;
    auto serverEc = generate("EC", 0);
    const auto serverEcSignature = sign(serverEc.get(), data);
    auto clientRsa = generate("RSA", 1024);
    auto serverRsa = generate("RSA", 2048);
    const auto serverRsaSignature = sign(serverRsa.get(), data);
    std::vector<unsigned char> encryptedKey;
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> c(EVP_PKEY_CTX_new(clientRsa.get(), nullptr),
                                                                       EVP_PKEY_CTX_free);
        size_t length = 0;
        EVP_PKEY_encrypt_init(c.get());
        EVP_PKEY_CTX_set_rsa_padding(c.get(), RSA_PKCS1_PADDING);
        EVP_PKEY_encrypt(c.get(), nullptr, &length, key.data(), key.size());
        encryptedKey.resize(length);
        EVP_PKEY_encrypt(c.get(), encryptedKey.data(), &length, key.data(), key.size());
    }
    auto clientEc = generate("EC", 0);
    std::unique_ptr<BIGNUM, decltype(&BN_free)> r(BN_new(), BN_free);
    std::unique_ptr<BIGNUM, decltype(&BN_free)> s(BN_new(), BN_free);
    const BIGNUM* order = EC_GROUP_get0_order(ec.group.get());
    std::unique_ptr<EC_POINT, decltype(&EC_POINT_free)> p(EC_POINT_new(ec.group.get()), EC_POINT_free);
    std::unique_ptr<EC_POINT, decltype(&EC_POINT_free)> q(EC_POINT_new(ec.group.get()), EC_POINT_free);
    BN_rand_range(r.get(), order);
    BN_rand_range(s.get(), order);
    EC_POINT_mul(ec.group.get(), p.get(), s.get(), nullptr, nullptr, ec.ctx.get());
    for (auto _ : state) {
        shared(key, data);
        switch (variant) {
            case 0: {  // RSA: the session key deciphered, the server's and the final signature checked, the reply signed
                std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> c(EVP_PKEY_CTX_new(clientRsa.get(), nullptr),
                                                                               EVP_PKEY_CTX_free);
                std::vector<unsigned char> out(256);
                size_t length = out.size();
                EVP_PKEY_decrypt_init(c.get());
                EVP_PKEY_CTX_set_rsa_padding(c.get(), RSA_PKCS1_PADDING);
                EVP_PKEY_decrypt(c.get(), out.data(), &length, encryptedKey.data(), encryptedKey.size());
                verify(serverRsa.get(), data, serverRsaSignature);
                benchmark::DoNotOptimize(sign(clientRsa.get(), data));
                verify(serverRsa.get(), data, serverRsaSignature);
                break;
            }
            case 1: {  // agreed keys: a key pair and the agreement, the server's and the final signature, the reply signed
                auto own = generate("EC", 0);
                std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> c(EVP_PKEY_CTX_new(own.get(), nullptr),
                                                                               EVP_PKEY_CTX_free);
                unsigned char secret[64];
                size_t length = sizeof(secret);
                EVP_PKEY_derive_init(c.get());
                EVP_PKEY_derive_set_peer(c.get(), serverEc.get());
                EVP_PKEY_derive(c.get(), secret, &length);
                verify(serverEc.get(), data, serverEcSignature);
                benchmark::DoNotOptimize(sign(clientEc.get(), data));
                verify(serverEc.get(), data, serverEcSignature);
                break;
            }
            default: {  // Schnorr: the commitment, s*G + E*P and r*T, the proof, the final signature
                EC_POINT_mul(ec.group.get(), q.get(), r.get(), nullptr, nullptr, ec.ctx.get());
                EC_POINT_mul(ec.group.get(), q.get(), s.get(), p.get(), r.get(), ec.ctx.get());
                EC_POINT_mul(ec.group.get(), q.get(), nullptr, q.get(), r.get(), ec.ctx.get());
                digest(EVP_sha256(), data);
                digest(EVP_sha256(), data);
                digest(EVP_sha256(), data);
                std::unique_ptr<BIGNUM, decltype(&BN_free)> t(BN_new(), BN_free);
                BN_mod_mul(t.get(), r.get(), s.get(), order, ec.ctx.get());
                BN_mod_sub(t.get(), r.get(), t.get(), order, ec.ctx.get());
                verify(serverEc.get(), data, serverEcSignature);
                break;
            }
        }
    }
}
BENCHMARK(BM_BareOperations)->Arg(0)->Arg(1)->Arg(2)->ArgName("variant");

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
