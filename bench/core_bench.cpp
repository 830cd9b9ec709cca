// One open of an identity against the test peer, per protocol variant, timed
// for the client's side alone (the peer's answers and the message text are
// taken out), beside its floor: the same OpenSSL operations done bare.
//
// The operations are counted, not assumed: the OpenSSL functions of public-key
// and symmetric work are wrapped at link time (OperationCounts), counting is
// on while the client runs and off while the peer answers, and the counts per
// open are the counters of BM_ClientOpen. BM_BareOperations counts its own the
// same way and refuses to run when they differ from the open's. Each
// iteration of BM_ClientOpen also runs the floor once, alternately first and
// second, and over_floor is the median of the pairs (goal 1.3).
#include <benchmark/benchmark.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/obj_mac.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "OperationCounts.h"
#include "RecordingIOEnv.h"
#include "TestRunDriver.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/ports/VornCoreStoreEnv.h"

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;

// The peer's sender, timing what is not the client's: the text of both
// messages and the peer's answer.
class TimedSender : public VornPeerSender {
public:
    using VornPeerSender::VornPeerSender;
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override {
        const bench::OperationCounts::Off peersOwn;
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

template <class T, void (*Free)(T*)>
struct Owned {
    T* p = nullptr;
    Owned() = default;
    explicit Owned(T* raw) : p(raw) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { Free(p); }
    T* get() const { return p; }
};
using Key = Owned<EVP_PKEY, EVP_PKEY_free>;
using KeyCtx = Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using MdCtx = Owned<EVP_MD_CTX, EVP_MD_CTX_free>;
using Bn = Owned<BIGNUM, BN_free>;
using Point = Owned<EC_POINT, EC_POINT_free>;

using Data = std::vector<unsigned char>;

EVP_PKEY* newKey(const char* type, const char* group, int bits) {
    KeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr));
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        (group != nullptr && EVP_PKEY_CTX_set_group_name(ctx.get(), group) != 1) ||
        (bits > 0 && EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1) ||
        EVP_PKEY_keygen(ctx.get(), &key) != 1) {
        throw std::runtime_error("keygen");
    }
    return key;
}

Data sign(EVP_PKEY* key, const Data& data) {
    MdCtx c(EVP_MD_CTX_new());
    size_t length = 0;
    EVP_DigestSignInit_ex(c.get(), nullptr, "SHA256", nullptr, nullptr, key, nullptr);
    EVP_DigestSign(c.get(), nullptr, &length, data.data(), data.size());
    Data out(length);
    EVP_DigestSign(c.get(), out.data(), &length, data.data(), data.size());
    out.resize(length);
    return out;
}

bool verify(EVP_PKEY* key, const Data& data, const Data& signature) {
    MdCtx c(EVP_MD_CTX_new());
    EVP_DigestVerifyInit_ex(c.get(), nullptr, "SHA256", nullptr, nullptr, key, nullptr);
    return EVP_DigestVerify(c.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

Data rsa(bool encrypt, EVP_PKEY* key, const Data& in) {
    KeyCtx c(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    (encrypt ? EVP_PKEY_encrypt_init : EVP_PKEY_decrypt_init)(c.get());
    EVP_PKEY_CTX_set_rsa_padding(c.get(), RSA_PKCS1_PADDING);
    size_t length = 0;
    const auto run = [&](unsigned char* out) {
        return encrypt ? EVP_PKEY_encrypt(c.get(), out, &length, in.data(), in.size())
                       : EVP_PKEY_decrypt(c.get(), out, &length, in.data(), in.size());
    };
    run(nullptr);
    Data out(length);
    run(out.data());
    out.resize(length);
    return out;
}

// The point of a P-256 key in its uncompressed encoding.
Data pointOf(EVP_PKEY* key) {
    Data point(65);
    size_t length = 0;
    EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point.data(), point.size(), &length);
    point.resize(length);
    return point;
}

// The floor of one open: what the client's side must do with bare OpenSSL 3,
// keys it keeps across opens made beforehand (its identity key, the server's
// key), the server's fresh values (its agreement key) received as bytes.
class BareOpen {
public:
    explicit BareOpen(std::int64_t variant)
        : variant_(variant),
          hmac_(EVP_MAC_fetch(nullptr, "HMAC", nullptr)),
          keyless_(EVP_MAC_CTX_new(hmac_)),
          aes_(EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr)),
          sha256_(EVP_MD_fetch(nullptr, "SHA2-256", nullptr)),
          sha1_(EVP_MD_fetch(nullptr, "SHA1", nullptr)),
          group_(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1)),
          bnCtx_(BN_CTX_new()),
          key_(16, 3),
          data_(400, 5) {
        char sha256[] = "SHA256";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, sha256, 0),
                                     OSSL_PARAM_construct_end()};
        EVP_MAC_CTX_set_params(keyless_, params);
        switch (variant_) {
            case 0:
                clientKey_.p = newKey("RSA", nullptr, 1024);
                serverKey_.p = newKey("RSA", nullptr, 2048);
                serverSignature_ = sign(serverKey_.get(), data_);
                encryptedSessionKey_ = rsa(true, clientKey_.get(), key_);
                break;
            case 1: {
                clientKey_.p = newKey("EC", "P-256", 0);
                serverKey_.p = newKey("EC", "P-256", 0);
                serverSignature_ = sign(serverKey_.get(), data_);
                Key agreement(newKey("EC", "P-256", 0));
                serverAgreementPoint_ = pointOf(agreement.get());
                break;
            }
            default: {
                serverKey_.p = newKey("EC", "P-256", 0);
                serverSignature_ = sign(serverKey_.get(), data_);
                providerPoint_ = pointOf(serverKey_.get());
                x_.p = BN_new();
                BN_rand_range(x_.get(), EC_GROUP_get0_order(group_));
                break;
            }
        }
        (void)vorn::bench::OperationCounts::take();
    }
    ~BareOpen() {
        BN_CTX_free(bnCtx_);
        EC_GROUP_free(group_);
        EVP_MD_free(sha1_);
        EVP_MD_free(sha256_);
        EVP_CIPHER_free(aes_);
        EVP_MAC_CTX_free(keyless_);
        EVP_MAC_free(hmac_);
    }
    BareOpen(const BareOpen&) = delete;
    BareOpen& operator=(const BareOpen&) = delete;

    void run() {
        shared();
        switch (variant_) {
            case 0:  // the session key deciphered, the server's and the final signature checked, the reply signed
                benchmark::DoNotOptimize(rsa(false, clientKey_.get(), encryptedSessionKey_));
                benchmark::DoNotOptimize(verify(serverKey_.get(), data_, serverSignature_));
                benchmark::DoNotOptimize(sign(clientKey_.get(), data_));
                benchmark::DoNotOptimize(verify(serverKey_.get(), data_, serverSignature_));
                digests(2);
                break;
            case 1:  // a key pair, the server's key read, the agreement; signatures as above
                agree();
                benchmark::DoNotOptimize(verify(serverKey_.get(), data_, serverSignature_));
                benchmark::DoNotOptimize(sign(clientKey_.get(), data_));
                benchmark::DoNotOptimize(verify(serverKey_.get(), data_, serverSignature_));
                digests(1);
                break;
            default:
                schnorr();
                benchmark::DoNotOptimize(verify(serverKey_.get(), data_, serverSignature_));
                break;
        }
    }

private:
    // What every variant does alike: 16 HMACs (anti-copy key, hardware-check
    // key and IV, the two enciphered parameter items with key and IV each,
    // four vector MACs of two HMACs each, the authentication key), three
    // cipher calls and the digests of the anti-copy value and the device's
    // identification.
    void shared() {
        for (int i = 0; i < 16; ++i) {
            unsigned char out[32];
            size_t length = 0;
            EVP_MAC_CTX* ctx = EVP_MAC_CTX_dup(keyless_);
            EVP_MAC_init(ctx, key_.data(), key_.size(), nullptr);
            EVP_MAC_update(ctx, data_.data(), 64);
            EVP_MAC_final(ctx, out, &length, sizeof out);
            EVP_MAC_CTX_free(ctx);
            benchmark::DoNotOptimize(out);
        }
        cipher(false, Data(48, 7));
        cipher(true, data_);
        cipher(true, data_);
        digest(sha256_);
        digest(sha1_);
    }

    void cipher(bool encrypt, const Data& in) {
        EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
        const unsigned char iv[16] = {};
        Data out(in.size() + 16);
        int n = 0;
        int m = 0;
        EVP_CipherInit_ex2(c, aes_, key_.data(), iv, encrypt ? 1 : 0, nullptr);
        EVP_CIPHER_CTX_set_padding(c, 0);
        EVP_CipherUpdate(c, out.data(), &n, in.data(), static_cast<int>(in.size()));
        EVP_CipherFinal_ex(c, out.data() + n, &m);
        EVP_CIPHER_CTX_free(c);
        benchmark::DoNotOptimize(out);
    }

    void digest(const EVP_MD* md) {
        MdCtx c(EVP_MD_CTX_new());
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestInit_ex2(c.get(), md, nullptr);
        EVP_DigestUpdate(c.get(), data_.data(), data_.size());
        EVP_DigestFinal_ex(c.get(), out, &length);
        benchmark::DoNotOptimize(out);
    }

    void digests(int count) {
        for (int i = 0; i < count; ++i) {
            digest(sha256_);
        }
    }

    void agree() {
        Key own(newKey("EC", "P-256", 0));
        char group[] = "prime256v1";
        const OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
            OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, serverAgreementPoint_.data(),
                                              serverAgreementPoint_.size()),
            OSSL_PARAM_construct_end()};
        KeyCtx fromData(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
        EVP_PKEY* raw = nullptr;
        EVP_PKEY_fromdata_init(fromData.get());
        EVP_PKEY_fromdata(fromData.get(), &raw, EVP_PKEY_PUBLIC_KEY, const_cast<OSSL_PARAM*>(params));
        Key peer(raw);
        KeyCtx c(EVP_PKEY_CTX_new_from_pkey(nullptr, own.get(), nullptr));
        unsigned char secret[32];
        size_t length = sizeof secret;
        EVP_PKEY_derive_init(c.get());
        EVP_PKEY_derive_set_peer_ex(c.get(), peer.get(), 1);
        EVP_PKEY_derive(c.get(), nullptr, &length);
        EVP_PKEY_derive(c.get(), secret, &length);
        benchmark::DoNotOptimize(secret);
        benchmark::DoNotOptimize(pointOf(own.get()));  // the own key goes to the server
    }

    // The commitment T = r*G and its encoding, the server's key P read, the
    // key point s*G + e*P, K = r times it and both encoded for their digests,
    // the proof s' = r - e'*x.
    void schnorr() {
        const BIGNUM* order = EC_GROUP_get0_order(group_);
        Bn r(BN_new());
        Bn e(BN_new());
        Bn s(BN_new());
        BN_rand_range(r.get(), order);
        BN_rand_range(e.get(), order);
        BN_rand_range(s.get(), order);
        Point t(EC_POINT_new(group_));
        Point p(EC_POINT_new(group_));
        Point k(EC_POINT_new(group_));
        Point kr(EC_POINT_new(group_));
        unsigned char encoded[65];
        EC_POINT_mul(group_, t.get(), r.get(), nullptr, nullptr, bnCtx_);
        EC_POINT_point2oct(group_, t.get(), POINT_CONVERSION_UNCOMPRESSED, encoded, sizeof encoded, bnCtx_);
        EC_POINT_oct2point(group_, p.get(), providerPoint_.data(), providerPoint_.size(), bnCtx_);
        EC_POINT_mul(group_, k.get(), s.get(), p.get(), e.get(), bnCtx_);
        EC_POINT_mul(group_, kr.get(), nullptr, k.get(), r.get(), bnCtx_);
        EC_POINT_point2oct(group_, kr.get(), POINT_CONVERSION_UNCOMPRESSED, encoded, sizeof encoded, bnCtx_);
        digest(sha256_);
        EC_POINT_point2oct(group_, k.get(), POINT_CONVERSION_UNCOMPRESSED, encoded, sizeof encoded, bnCtx_);
        digest(sha256_);
        digest(sha256_);
        Bn proof(BN_new());
        BN_mod_mul(proof.get(), e.get(), x_.get(), order, bnCtx_);
        BN_mod_sub(proof.get(), r.get(), proof.get(), order, bnCtx_);
        benchmark::DoNotOptimize(proof.get());
    }

    std::int64_t variant_;
    EVP_MAC* hmac_;
    EVP_MAC_CTX* keyless_;
    EVP_CIPHER* aes_;
    EVP_MD* sha256_;
    EVP_MD* sha1_;
    EC_GROUP* group_;
    BN_CTX* bnCtx_;
    Data key_;
    Data data_;
    Key clientKey_;
    Key serverKey_;
    Data serverSignature_;
    Data encryptedSessionKey_;
    Data serverAgreementPoint_;
    Data providerPoint_;
    Bn x_;
};

using bench::OperationCounts;

// The client's operations per open, by variant, as BM_ClientOpen counted them.
std::map<std::int64_t, OperationCounts::Counts>& openCounts() {
    static std::map<std::int64_t, OperationCounts::Counts> counts;
    return counts;
}

void report(benchmark::State& state, const OperationCounts::Counts& total) {
    for (std::size_t i = 0; i < OperationCounts::KINDS; ++i) {
        if (total[i] > 0) {
            state.counters[OperationCounts::name(static_cast<OperationCounts::Kind>(i))] =
                static_cast<double>(total[i]) / static_cast<double>(state.iterations());
        }
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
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
    BareOpen floor(state.range(0));
    OperationCounts::Counts counted{};
    std::vector<double> ratios;
    bool clientFirst = true;
    for (auto _ : state) {
        const auto openOnce = [&] {
            sender->outside = {};
            test::TestRunDriver driver(store, io, sender);
            (void)OperationCounts::take();
            const auto start = Clock::now();
            const auto outcome = [&] {
                const OperationCounts::On counting;
                return driver.run();
            }();
            const auto total = Clock::now() - start;
            const OperationCounts::Counts once = OperationCounts::take();
            for (std::size_t i = 0; i < OperationCounts::KINDS; ++i) {
                counted[i] += once[i];
            }
            return std::make_pair(outcome.authKey && outcome.authKey == peer.expectedAuthKey(),
                                  std::chrono::duration<double>(total - sender->outside).count());
        };
        const auto floorOnce = [&] {
            const auto start = Clock::now();
            floor.run();
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        double bare = 0;
        if (!clientFirst) {
            bare = floorOnce();
        }
        const auto [opened, client] = openOnce();
        if (clientFirst) {
            bare = floorOnce();
        }
        clientFirst = !clientFirst;
        if (!opened) {
            state.SkipWithError("open failed");
            return;
        }
        ratios.push_back(client / bare);
        state.SetIterationTime(client);
    }
    report(state, counted);
    state.counters["over_floor"] = median(ratios);
    OperationCounts::Counts perOpen{};
    for (std::size_t i = 0; i < OperationCounts::KINDS; ++i) {
        perOpen[i] = counted[i] / static_cast<std::size_t>(state.iterations());
    }
    openCounts()[state.range(0)] = perOpen;
}
BENCHMARK(BM_ClientOpen)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->ArgName("variant");

// The floor alone; its operations counted and held against the open's.
void BM_BareOperations(benchmark::State& state) {
    BareOpen floor(state.range(0));
    OperationCounts::Counts once{};
    {
        const OperationCounts::On counting;
        floor.run();
        once = OperationCounts::take();
    }
    const auto known = openCounts().find(state.range(0));
    // The open's share of key decoding is its first open's, spread over all.
    if (known != openCounts().end()) {
        OperationCounts::Counts open = known->second;
        open[OperationCounts::KEY_DECODING] = 0;
        if (open != once) {
            state.SkipWithError(("the floor's operations differ from the open's: floor " +
                                 OperationCounts::describe(once) + ", open " + OperationCounts::describe(open))
                                    .c_str());
            return;
        }
    }
    for (auto _ : state) {
        floor.run();
    }
    OperationCounts::Counts total{};
    for (std::size_t i = 0; i < OperationCounts::KINDS; ++i) {
        total[i] = once[i] * static_cast<std::size_t>(state.iterations());
    }
    report(state, total);
}
BENCHMARK(BM_BareOperations)->Arg(0)->Arg(1)->Arg(2)->ArgName("variant");

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
