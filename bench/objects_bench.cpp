// The crypto object's key refresh and decryption beside the bare OpenSSL
// operations they rest on: RSA-2048 key generation and RSA decryption.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "ObjectRunFixture.h"

namespace {

using namespace vorn;
using namespace vorn::test;
using ObjParam = VornObjectParameter;
using ObjMethod = VornObjectMethod;

const EOPTypeName CRYPTO{EOPTypeName::EOP_TYPE_1_CRYPTO};

// Every request names the same object, "keys", so the decryption addresses the object that the
// initialisation set up.
std::shared_ptr<VornCoreActionRecord> cryptoRequest(ObjMethod method, std::initializer_list<Param> parameters) {
    auto record = action(CRYPTO, method, parameters);
    record->setObjectName(VornCoreChars::fromUtf8("keys"));
    return record;
}

// Encrypts under a DER-encoded public key. The padding must match the RSA/ECB/PKCS1Padding asked
// of the object and the one set in the bare decryption. It takes at least 11 bytes, so a 2048-bit
// key accepts at most 256 - 11 = 245 bytes; the callers pass 32.
Bytes encryptUnder(const Bytes& publicKey, const Bytes& plain) {
    // d2i_PUBKEY moves the pointer it is given, so it gets a copy.
    const unsigned char* p = publicKey.data();
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, static_cast<long>(publicKey.size()));
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    EVP_PKEY_encrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    std::size_t length = 0;
    // Without an output buffer this call only reports the size needed, 256 for a 2048-bit key; the
    // second call encrypts and sets the length actually used.
    EVP_PKEY_encrypt(ctx, nullptr, &length, plain.data(), plain.size());
    Bytes out(length);
    EVP_PKEY_encrypt(ctx, out.data(), &length, plain.data(), plain.size());
    out.resize(length);
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    return out;
}

// Three RSA-2048 pairs and one decryption in one request, as a server asks for them.
void BM_RefreshThreeKeysAndDecrypt(benchmark::State& state) {
    VornCoreExtObjectSet::install();
    ObjectWorld world;
    ScriptedRun run(world);
    auto identity = VornCoreIdRecord::newIdRecord();
    identity->setSpid(VornCoreChars::fromUtf8("sp.bench"));
    identity->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
    world.store->getMemory().push_back(identity);
    auto& objects = VornCoreExtObjectSet::of(run.engine().getExtObjects());
    // One pair is generated before the loop, to have a key for the ciphertext; its cost is not
    // timed.
    run.engine().setInput({cryptoRequest(ObjMethod::VOM_INIT, {{ObjParam::VO_PROF_ASYMETRIC_KEY_ALGORITHM, "RSA"},
                                                       {ObjParam::VO_PROF_ASYMETRIC_KEY_SIZE, "2048"},
                                                       {ObjParam::VO_PROF_CIPHER_ALGORITHM, "RSA/ECB/PKCS1Padding"},
                                                       {ObjParam::VOMP_CRYPTO_GENERATE_KEYS, "1"}})});
    objects.xu2(CRYPTO, ObjMethod::VOM_INIT, *identity, run.getEngine());
    // at(0) throws if the initialisation returned no pair, so the benchmark cannot go on without a
    // key.
    const auto pair = run.engine().getActionOutputRecord().getParameters(ObjParam::VOMP_SYNC_CRYPTO_KEYS).at(0);
    const Bytes ciphertext = encryptUnder(*pair->getByteParameterValue(), Bytes(32, 0x17));
    auto request = cryptoRequest(ObjMethod::VOM_AUTHENTICATED_DECRYPT,
                                 {{ObjParam::VOMP_CRYPTO_GENERATE_KEYS, "3"},
                                  {ObjParam::VOMP_SYNC_CRYPTO_KEYS, std::nullopt, std::nullopt, ciphertext}});
    // The pair's secondary value goes back beside the ciphertext, so the request carries both what
    // is to be decrypted and what came with its public key.
    for (const auto& p : request->getParameters()) {
        if (p->getParameterName() == ObjParam::VOMP_SYNC_CRYPTO_KEYS) {
            p->setByteParameterSecondaryValue(pair->getByteParameterSecondaryValue());
        }
    }
    for (auto _ : state) {
        // The last round's exchange is cleared before the same request is set again, so results do
        // not pile up from round to round.
        run.engine().clearExchange();
        run.engine().setInput({request});
        objects.xu2(CRYPTO, ObjMethod::VOM_AUTHENTICATED_DECRYPT, *identity, run.getEngine());
        benchmark::DoNotOptimize(run.engine().getActionOutputRecord().getParameters().size());
    }
}
BENCHMARK(BM_RefreshThreeKeysAndDecrypt)->Unit(benchmark::kMillisecond);

void BM_OpenSslThreeRsa2048Keys(benchmark::State& state) {
    for (auto _ : state) {
        // Three keys per iteration, to match the three the object is asked for above.
        for (int i = 0; i < 3; ++i) {
            EVP_PKEY* key = EVP_RSA_gen(2048);
            benchmark::DoNotOptimize(key);
            EVP_PKEY_free(key);
        }
    }
}
BENCHMARK(BM_OpenSslThreeRsa2048Keys)->Unit(benchmark::kMillisecond);

void BM_OpenSslRsa2048Decrypt(benchmark::State& state) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    // Starting from null makes i2d_PUBKEY allocate the buffer. Bytes copies it before OPENSSL_free
    // releases it.
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    const Bytes ciphertext = encryptUnder(Bytes(der, der + length), Bytes(32, 0x17));
    OPENSSL_free(der);
    for (auto _ : state) {
        // The context is made and freed inside the loop, so its cost is part of the figure.
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
        EVP_PKEY_decrypt_init(ctx);
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
        Bytes out(256);
        // Capacity on the way in, plaintext length on the way out: 256 becomes 32. It must be set
        // anew for each decryption.
        std::size_t outLength = out.size();
        EVP_PKEY_decrypt(ctx, out.data(), &outLength, ciphertext.data(), ciphertext.size());
        benchmark::DoNotOptimize(out.data());
        EVP_PKEY_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
}
// Reported in microseconds, unlike the two above: divide by 1000 before adding it to the three
// keys' time for comparison with the object's figure.
BENCHMARK(BM_OpenSslRsa2048Decrypt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
