/*
 * Runs digests, HMACs, symmetric and RSA encryption, signatures, key handling and key agreement on
 * OpenSSL, with algorithms chosen by names such as "SHA256withRSA". A name is resolved to an
 * OpenSSL object held in a process-wide cache, and the operation then works on a context of its
 * own. Decoded keys are shared through bounded caches behind mutexes, while the last MAC name and
 * cipher choice are remembered per thread. Providers must be loaded before an algorithm is
 * fetched, so lookups by name start with loadProviders. Many failures become typed exceptions that
 * carry the text of OpenSSL's per-thread error queue.
 */
#include "crypto/CryptoAdapter.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/objects.h>
#include <openssl/params.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "crypto/errors/CryptoOperationException.h"
#include "crypto/errors/InvalidAlgorithmParameterException.h"
#include "crypto/errors/InvalidKeyException.h"
#include "crypto/errors/InvalidKeySpecException.h"
#include "crypto/errors/NoSuchAlgorithmException.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

namespace {

// Both lengths are in bytes. OpenSSL assumes a 12-byte IV for GCM unless told otherwise, so
// symmetric has to pass this one explicitly.
constexpr std::size_t GCM_IV_LENGTH = 16;
constexpr std::size_t GCM_TAG_LENGTH = 16;

// Fetched algorithm objects live for the process, one per OpenSSL name.
template <class T, T* (*Fetch)(OSSL_LIB_CTX*, const char*, const char*), void (*Free)(T*)>
class FetchCache {
public:
    ~FetchCache() {
        for (auto& [name, object] : objects_) {
            if (object != nullptr) {
                Free(object);
            }
        }
    }
    // The cache owns the returned object, so callers must not free it. A failed fetch is stored as
    // null too, and the name is not tried again. Fetching under the lock keeps two threads from
    // fetching one name twice.
    T* get(const std::string& name) {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(name);
        if (it != objects_.end()) {
            return it->second;
        }
        T* object = Fetch(nullptr, name.c_str(), nullptr);
        // Without this, the entries of a failed fetch would turn up in the text of some later,
        // unrelated failure.
        ERR_clear_error();
        objects_.emplace(name, object);
        return object;
    }

private:
    std::mutex mutex_;
    std::map<std::string, T*> objects_;
};

using DigestCache = FetchCache<EVP_MD, EVP_MD_fetch, EVP_MD_free>;
using CipherCache = FetchCache<EVP_CIPHER, EVP_CIPHER_fetch, EVP_CIPHER_free>;

DigestCache& digestCache() {
    static DigestCache cache;
    return cache;
}

CipherCache& cipherCache() {
    static CipherCache cache;
    return cache;
}

EVP_MAC* hmacAlgorithm() {
    struct Holder {
        EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        ~Holder() { EVP_MAC_free(mac); }
    };
    static Holder holder;
    return holder.mac;
}

// One keyless HMAC context per digest, set up once: a MAC starts from a copy
// of it, so the digest is not looked up by name again for every message.
// The copies take the key and are freed (and cleansed) after use.
class HmacTemplates {
public:
    ~HmacTemplates() {
        for (auto& [md, ctx] : templates_) {
            EVP_MAC_CTX_free(ctx);
        }
    }
    // The caller owns and frees the returned copy; null means that no template could be made or
    // the copy failed. Only a template that was found is remembered for the thread. A template
    // must never receive a key, since later messages start from it.
    EVP_MAC_CTX* copyFor(const EVP_MD* md) {
        // Every message names the same MAC: the last template found is kept
        // per thread (templates live for the process), so no lock is taken.
        thread_local const EVP_MD* lastDigest = nullptr;
        thread_local EVP_MAC_CTX* lastTemplate = nullptr;
        if (md == lastDigest && lastTemplate != nullptr) {
            return EVP_MAC_CTX_dup(lastTemplate);
        }
        EVP_MAC_CTX* found = find(md);
        if (found == nullptr) {
            return nullptr;
        }
        lastDigest = md;
        lastTemplate = found;
        return EVP_MAC_CTX_dup(found);
    }

private:
    // Searching by the digest's address works because digestCache hands out one lasting object per
    // OpenSSL name. A failure stores nothing, so the next call tries again.
    EVP_MAC_CTX* find(const EVP_MD* md) {
        std::lock_guard lock(mutex_);
        auto it = templates_.find(md);
        if (it == templates_.end()) {
            EVP_MAC* mac = hmacAlgorithm();
            EVP_MAC_CTX* ctx = mac == nullptr ? nullptr : EVP_MAC_CTX_new(mac);
            // Only the digest is set here. hmacInto later supplies the key without parameters, so
            // the copy must already know its digest.
            OSSL_PARAM params[] = {
                OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(EVP_MD_get0_name(md)), 0),
                OSSL_PARAM_construct_end(),
            };
            if (ctx != nullptr && EVP_MAC_CTX_set_params(ctx, params) != 1) {
                EVP_MAC_CTX_free(ctx);
                ctx = nullptr;
            }
            if (ctx == nullptr) {
                ERR_clear_error();
                return nullptr;
            }
            it = templates_.emplace(md, ctx).first;
        }
        return it->second;
    }

    std::mutex mutex_;
    std::map<const EVP_MD*, EVP_MAC_CTX*> templates_;
};

HmacTemplates& hmacTemplates() {
    static HmacTemplates templates;
    return templates;
}

// Profile digest names and their OpenSSL names.
std::string opensslDigestName(std::string_view name) {
    static const std::map<std::string, std::string> names = {
        {"sha", "SHA1"},          {"sha1", "SHA1"},           {"sha-1", "SHA1"},
        {"sha224", "SHA2-224"},   {"sha-224", "SHA2-224"},    {"sha256", "SHA2-256"},
        {"sha-256", "SHA2-256"},  {"sha384", "SHA2-384"},     {"sha-384", "SHA2-384"},
        {"sha512", "SHA2-512"},   {"sha-512", "SHA2-512"},    {"sha-512/224", "SHA2-512/224"},
        {"sha-512/256", "SHA2-512/256"}, {"md5", "MD5"},      {"md-5", "MD5"},
        {"sha3-224", "SHA3-224"}, {"sha3-256", "SHA3-256"},   {"sha3-384", "SHA3-384"},
        {"sha3-512", "SHA3-512"},
    };
    // The table's keys must be in lower case to match. "SHA1" and "SHA-1" both give "SHA1"; an
    // unlisted name gives an empty string, which callers treat as unavailable.
    auto it = names.find(AsciiCase::lower(name));
    return it == names.end() ? std::string() : it->second;
}

[[noreturn]] void noSuchAlgorithm(std::string_view kind, std::string_view name) {
    throw NoSuchAlgorithmException(std::string(kind) + " " + std::string(name) + " not available");
}

// Tests the key's family, in any letter case. A DH key may be either of OpenSSL's two types, DH or
// DHX. A family that is not listed throws instead of returning false.
bool keyIsA(EVP_PKEY* key, std::string_view algorithm) {
    const std::string a = AsciiCase::lower(algorithm);
    if (a == "rsa") {
        return EVP_PKEY_is_a(key, "RSA") == 1;
    }
    if (a == "ec" || a == "ecdsa" || a == "ecdh") {
        return EVP_PKEY_is_a(key, "EC") == 1;
    }
    if (a == "dh" || a == "diffiehellman") {
        return EVP_PKEY_is_a(key, "DH") == 1 || EVP_PKEY_is_a(key, "DHX") == 1;
    }
    if (a == "dsa") {
        return EVP_PKEY_is_a(key, "DSA") == 1;
    }
    noSuchAlgorithm("KeyFactory", algorithm);
}

}  // namespace

void CryptoAdapter::loadProviders() {
    // Loaded for the process and unloaded at exit, after the fetch caches.
    struct Providers {
        // Once a provider is loaded by hand, OpenSSL no longer adds the default one by itself, so
        // both are loaded here. The legacy one supplies single DES; if it cannot be loaded, the
        // pointer stays null and the process goes on.
        OSSL_PROVIDER* defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER* legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
        Providers() { ERR_clear_error(); }
        ~Providers() {
            if (legacyProvider != nullptr) {
                OSSL_PROVIDER_unload(legacyProvider);
            }
            if (defaultProvider != nullptr) {
                OSSL_PROVIDER_unload(defaultProvider);
            }
        }
    };
    // The first call loads, in a thread-safe way. The fetch caches are first touched after that,
    // and statics are destroyed in reverse order, so fetched objects are freed before their
    // providers unload.
    static Providers providers;
}

// Empties the calling thread's error queue, oldest entry first, and joins the texts with "; ". A
// second call for the same failure returns an empty string, because reading removes the entries.
std::string CryptoAdapter::takeErrors() {
    std::string text;
    unsigned long code = 0;
    while ((code = ERR_get_error()) != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty()) {
            text += "; ";
        }
        text += buffer;
    }
    return text;
}

// The result is never null and stays owned by the cache. An unknown name and a failed fetch throw
// the same exception, quoting the caller's spelling.
const EVP_MD* CryptoAdapter::digest(std::string_view name) {
    loadProviders();
    const std::string ossl = opensslDigestName(name);
    const EVP_MD* md = ossl.empty() ? nullptr : digestCache().get(ossl);
    if (md == nullptr) {
        noSuchAlgorithm("MessageDigest", name);
    }
    return md;
}

bool CryptoAdapter::hasDigest(std::string_view name) {
    loadProviders();
    const std::string ossl = opensslDigestName(name);
    return !ossl.empty() && digestCache().get(ossl) != nullptr;
}

// Hashes first and then second as one message, which spares the caller from joining the buffers.
// Both may be empty; the result is then the digest of the empty message.
Bytes CryptoAdapter::digestOf(std::string_view name, std::span<const std::uint8_t> first,
                              std::span<const std::uint8_t> second) {
    const EVP_MD* md = digest(name);
    EvpMdCtx ctx(EVP_MD_CTX_new());
    Bytes out(static_cast<std::size_t>(EVP_MD_get_size(md)));
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex2(ctx.get(), md, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), first.data(), first.size()) != 1 ||
        (!second.empty() && EVP_DigestUpdate(ctx.get(), second.data(), second.size()) != 1) ||
        EVP_DigestFinal_ex(ctx.get(), out.data(), &length) != 1) {
        throw CryptoOperationException("digest failed: " + takeErrors());
    }
    out.resize(length);
    return out;
}

// The parts are hashed back to back without separators, so {"ab", "c"} gives the digest of "abc".
// No parts at all give the digest of the empty message.
Bytes CryptoAdapter::digestOfParts(std::string_view name, std::span<const std::string_view> parts) {
    const EVP_MD* md = digest(name);
    EvpMdCtx ctx(EVP_MD_CTX_new());
    Bytes out(static_cast<std::size_t>(EVP_MD_get_size(md)));
    unsigned int length = 0;
    bool good = ctx && EVP_DigestInit_ex2(ctx.get(), md, nullptr) == 1;
    for (std::size_t i = 0; good && i < parts.size(); ++i) {
        good = EVP_DigestUpdate(ctx.get(), parts[i].data(), parts[i].size()) == 1;
    }
    if (!good || EVP_DigestFinal_ex(ctx.get(), out.data(), &length) != 1) {
        throw CryptoOperationException("digest failed: " + takeErrors());
    }
    out.resize(length);
    return out;
}

const EVP_MD* CryptoAdapter::hmacDigest(std::string_view macName) {
    // Every message names the same MAC: the last name found is kept per
    // thread (digests live for the process), so it is not parsed again.
    thread_local std::string lastName;
    thread_local const EVP_MD* lastDigest = nullptr;
    if (lastDigest != nullptr && macName == lastName) {
        return lastDigest;
    }
    // An unknown name throws here, before the remembered pair is touched, so the earlier name and
    // digest still belong together.
    const EVP_MD* md = findHmacDigest(macName);
    lastName.assign(macName);
    lastDigest = md;
    return md;
}

// Drops the prefix and one optional dash and looks up the rest: "HmacSHA256" becomes "sha256" and
// then SHA2-256. A bare "hmac" fails the length test, and "HMAC-" fails as an empty digest name.
const EVP_MD* CryptoAdapter::findHmacDigest(std::string_view macName) {
    constexpr std::string_view prefix = "hmac";
    const std::string lower = AsciiCase::lower(macName);
    if (lower.size() <= prefix.size() || lower.compare(0, prefix.size(), prefix) != 0) {
        noSuchAlgorithm("Mac", macName);
    }
    std::string digestName = lower.substr(prefix.size());
    if (!digestName.empty() && digestName.front() == '-') {
        digestName.erase(0, 1);  // "HMAC-SHA256"
    }
    // SHA-3 digests exist but are refused for MACs. Asking hasDigest first makes the error speak
    // of the MAC and not of a message digest.
    if (!hasDigest(digestName) || digestName.starts_with("sha3-")) {
        noSuchAlgorithm("Mac", macName);
    }
    return digest(digestName);
}

Bytes CryptoAdapter::hmac(std::string_view macName, std::span<const std::uint8_t> key,
                          std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> mac;
    const std::size_t length = hmacInto(macName, key, data, mac);
    Bytes out(mac.begin(), mac.begin() + static_cast<std::ptrdiff_t>(length));
    OPENSSL_cleanse(mac.data(), length);
    return out;
}

// Writes the MAC to the front of out and returns its length, 32 for HMAC-SHA256; bytes beyond that
// have no meaning. The name is resolved first, so an unknown MAC is reported even when the key is
// empty.
std::size_t CryptoAdapter::hmacInto(std::string_view macName, std::span<const std::uint8_t> key,
                                    std::span<const std::uint8_t> data, std::span<std::uint8_t, EVP_MAX_MD_SIZE> out) {
    const EVP_MD* md = hmacDigest(macName);
    if (key.empty()) {
        // A secret key is never empty.
        throw IllegalArgumentException(std::string("Empty key"));
    }
    EvpMacCtx ctx(hmacTemplates().copyFor(md));
    if (!ctx) {
        noSuchAlgorithm("Mac", macName);
    }
    std::size_t length = 0;
    if (EVP_MAC_init(ctx.get(), key.data(), key.size(), nullptr) != 1 ||
        EVP_MAC_update(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_MAC_final(ctx.get(), out.data(), &length, out.size()) != 1) {
        throw CryptoOperationException("HMAC failed: " + takeErrors());
    }
    return length;
}

// Accepts either "algorithm/mode/padding" or the algorithm alone, which stands for ECB with PKCS#5
// padding. "aes/cbc/NoPadding" gives AES, CBC and no padding. Each refusal quotes the whole
// transformation.
CryptoAdapter::Transformation CryptoAdapter::parseTransformation(std::string_view transformation) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (start <= transformation.size()) {
        const std::size_t slash = transformation.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? transformation.size() : slash;
        tokens.emplace_back(transformation.substr(start, end - start));
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    if (tokens.empty() || tokens.size() > 3 || tokens.size() == 2) {
        noSuchAlgorithm("Cipher", transformation);
    }
    Transformation t;
    const std::string algorithm = AsciiCase::lower(tokens[0]);
    if (algorithm == "aes") {
        t.algorithm = "AES";
    } else if (algorithm == "desede" || algorithm == "tripledes") {
        t.algorithm = "DESede";
    } else if (algorithm == "des") {
        t.algorithm = "DES";
    } else {
        noSuchAlgorithm("Cipher", transformation);
    }
    t.mode = tokens.size() == 3 ? AsciiCase::upper(tokens[1]) : "ECB";
    const std::string padding = tokens.size() == 3 ? AsciiCase::lower(tokens[2]) : "pkcs5padding";
    if (padding == "pkcs5padding" || padding == "pkcs7padding") {
        t.padding = true;
    } else if (padding == "nopadding") {
        t.padding = false;
    } else {
        noSuchAlgorithm("Cipher", transformation);
    }
    // GCM carries a tag and needs no full blocks, so it is accepted for AES with "NoPadding" only.
    if (t.mode == "GCM") {
        if (t.algorithm != "AES" || t.padding) {
            noSuchAlgorithm("Cipher", transformation);
        }
    } else if (t.mode != "ECB" && t.mode != "CBC") {
        noSuchAlgorithm("Cipher", transformation);
    }
    return t;
}

// The key length picks the variant, because the transformation does not state it. With CBC, 32 AES
// bytes give "AES-256-CBC"; 16 DESede bytes give the two-key "DES-EDE-CBC" and 24 give
// "DES-EDE3-CBC". Other lengths throw before anything is fetched.
const EVP_CIPHER* CryptoAdapter::cipher(const Transformation& t, std::size_t keyLength) {
    loadProviders();
    std::string name;
    const std::string mode = t.mode;
    if (t.algorithm == "AES") {
        if (keyLength != 16 && keyLength != 24 && keyLength != 32) {
            throw InvalidKeyException("Invalid AES key length: " + std::to_string(keyLength) + " bytes");
        }
        name = "AES-" + std::to_string(keyLength * 8) + "-" + mode;
    } else if (t.algorithm == "DESede") {
        if (keyLength != 16 && keyLength != 24) {
            throw InvalidKeyException("Invalid DESede key length: " + std::to_string(keyLength) + " bytes");
        }
        name = (keyLength == 16 ? "DES-EDE-" : "DES-EDE3-") + mode;
    } else {
        if (keyLength != 8) {
            throw InvalidKeyException("Invalid DES key length: " + std::to_string(keyLength) + " bytes");
        }
        name = "DES-" + mode;
    }
    const EVP_CIPHER* c = cipherCache().get(name);
    if (c == nullptr) {
        noSuchAlgorithm("Cipher", t.algorithm + "/" + t.mode);
    }
    return c;
}

std::size_t CryptoAdapter::ivLength(const Transformation& t) {
    if (t.mode == "ECB") {
        return 0;
    }
    if (t.mode == "GCM") {
        return GCM_IV_LENGTH;
    }
    return t.algorithm == "AES" ? 16 : 8;
}

// Processes one whole message per call: resolve the cipher, check the IV, set up a context, run
// it. GCM encryption returns the ciphertext with its 16-byte tag appended, and GCM decryption
// expects that same layout.
Bytes CryptoAdapter::symmetric(bool encrypt, std::string_view transformation, std::span<const std::uint8_t> key,
                               std::optional<std::span<const std::uint8_t>> iv, std::span<const std::uint8_t> data) {
    // The same transformation and key length come at every message: the last
    // pair resolved is kept per thread (ciphers live for the process).
    struct Resolved {
        std::string transformation;
        std::size_t keyLength = 0;
        Transformation t;
        const EVP_CIPHER* c = nullptr;
        std::size_t ivLength = 0;
        bool gcm = false;
    };
    thread_local Resolved last;
    if (last.c == nullptr || last.keyLength != key.size() || last.transformation != transformation) {
        // Both lookups may throw, so they run before the remembered entry is changed.
        Transformation parsed = parseTransformation(transformation);
        const EVP_CIPHER* found = cipher(parsed, key.size());
        // A null c marks the entry as invalid while its fields change. If an assignment throws,
        // the next call resolves again instead of pairing the old cipher with the new name.
        last.c = nullptr;
        last.transformation.assign(transformation);
        last.keyLength = key.size();
        last.ivLength = ivLength(parsed);
        last.gcm = parsed.mode == "GCM";
        last.t = std::move(parsed);
        last.c = found;
    }
    const Transformation& t = last.t;
    const EVP_CIPHER* c = last.c;
    const std::size_t ivLen = last.ivLength;
    // A missing IV counts as one of the wrong length. ECB skips this test, and an IV passed with
    // it is ignored.
    if (ivLen > 0 && (!iv || iv->size() != ivLen)) {
        throw InvalidAlgorithmParameterException("Wrong IV length: must be " + std::to_string(ivLen) + " bytes long");
    }
    const bool gcm = last.gcm;
    std::span<const std::uint8_t> input = data;
    std::span<const std::uint8_t> tag;
    // The tag is the last 16 bytes: 48 bytes of data split into 32 of ciphertext and 16 of tag.
    // Fewer than 16 cannot hold a tag.
    if (gcm && !encrypt) {
        if (data.size() < GCM_TAG_LENGTH) {
            throw CryptoOperationException("data too short");
        }
        input = data.first(data.size() - GCM_TAG_LENGTH);
        tag = data.last(GCM_TAG_LENGTH);
    }
    EvpCipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        throw std::bad_alloc();
    }
    std::size_t gcmIvLen = GCM_IV_LENGTH;
    OSSL_PARAM gcmParams[] = {
        OSSL_PARAM_construct_size_t(OSSL_CIPHER_PARAM_AEAD_IVLEN, &gcmIvLen),
        OSSL_PARAM_construct_end(),
    };
    const int enc = encrypt ? 1 : 0;
    const unsigned char* ivData = ivLen > 0 ? iv->data() : nullptr;
    // GCM takes its IV length before the IV; the other modes take all at once.
    const bool initialised =
        gcm ? EVP_CipherInit_ex2(ctx.get(), c, nullptr, nullptr, enc, gcmParams) == 1 &&
                  EVP_CipherInit_ex2(ctx.get(), nullptr, key.data(), ivData, enc, nullptr) == 1
            : EVP_CipherInit_ex2(ctx.get(), c, key.data(), ivData, enc, nullptr) == 1;
    if (!initialised) {
        throw InvalidKeyException("cipher init failed: " + takeErrors());
    }
    // Without padding the input must be whole blocks; 20 bytes under AES-CBC make the final step
    // fail.
    if (!gcm && !t.padding) {
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0);  // on by default
    }
    // Reserves the worst case: padding adds at most one block, and GCM encryption appends its tag.
    // Sixteen bytes under padded AES-CBC become 32, within the 48 reserved here.
    Bytes out(input.size() + static_cast<std::size_t>(EVP_CIPHER_get_block_size(c)) + GCM_TAG_LENGTH);
    int written = 0;
    int finalLen = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1) {
        throw CryptoOperationException("cipher update failed: " + takeErrors());
    }
    // The expected tag must be in the context before the final call, which is where OpenSSL
    // compares it.
    if (gcm && !encrypt &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(GCM_TAG_LENGTH),
                            const_cast<std::uint8_t*>(tag.data())) != 1) {
        throw CryptoOperationException("tag not accepted");
    }
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &finalLen) != 1) {
        // At this point out may hold plaintext that failed its check, so it is wiped, and a fixed
        // message replaces OpenSSL's details.
        ERR_clear_error();
        OPENSSL_cleanse(out.data(), out.size());
        throw CryptoOperationException(gcm ? "mac check in GCM failed" : "pad block corrupted or wrong length");
    }
    std::size_t total = static_cast<std::size_t>(written + finalLen);
    // The tag exists only after the final call has succeeded; it goes right behind the ciphertext.
    if (gcm && encrypt) {
        if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(GCM_TAG_LENGTH),
                                out.data() + total) != 1) {
            throw CryptoOperationException("tag not produced");
        }
        total += GCM_TAG_LENGTH;
    }
    out.resize(total);
    return out;
}

namespace {

// Decoding a key costs more than using it; the public keys a run meets repeat
// (a provider's key at every exchange), so decoded ones are kept, a bounded
// number, shared read-only between calls.
class PublicKeyCache {
public:
    // The returned handle has a reference of its own, so the key survives a later clearing of the
    // cache. An empty handle means not found, or that no reference could be taken; callers then
    // decode afresh.
    EvpPkey find(std::span<const std::uint8_t> der) {
        std::lock_guard lock(mutex_);
        const auto found = keys_.find(Bytes(der.begin(), der.end()));
        if (found == keys_.end() || EVP_PKEY_up_ref(found->second.get()) != 1) {
            return EvpPkey();
        }
        return EvpPkey(found->second.get());
    }
    // The cache takes its own reference and the caller keeps its handle. At 64 entries the whole
    // map is emptied before the new key goes in, which bounds memory without tracking age.
    void keep(std::span<const std::uint8_t> der, EVP_PKEY* key) {
        std::lock_guard lock(mutex_);
        if (keys_.size() >= kLimit) {
            keys_.clear();
        }
        if (EVP_PKEY_up_ref(key) == 1) {
            keys_.emplace(Bytes(der.begin(), der.end()), EvpPkey(key));
        }
    }

private:
    static constexpr std::size_t kLimit = 64;
    std::mutex mutex_;
    std::map<Bytes, EvpPkey> keys_;
};

PublicKeyCache& publicKeys() {
    static PublicKeyCache cache;
    return cache;
}

PublicKeyCache& pointKeys() {
    static PublicKeyCache cache;
    return cache;
}

// The name under which a point's key is kept: the curve, a zero byte, the point.
Bytes pointKeyName(std::string_view curve, std::span<const std::uint8_t> point) {
    Bytes name(curve.begin(), curve.end());
    // The zero byte marks where the curve name ends, so two different pairs cannot run together
    // into one name, provided the curve name contains no zero byte.
    name.push_back(0);
    name.insert(name.end(), point.begin(), point.end());
    return name;
}

// Decoded private keys of the identities in use, found by the digest of their
// encoding (never by the secret itself) and dropped when their owner wipes
// the encoding; a bounded number, the oldest first.
class PrivateKeyCache {
public:
    // The caller gets its own reference here too, so forget cannot take a key away from an
    // operation still using it.
    EvpPkey find(const Bytes& fingerprint) {
        std::lock_guard lock(mutex_);
        for (auto& entry : keys_) {
            if (entry.first == fingerprint && EVP_PKEY_up_ref(entry.second.get()) == 1) {
                return EvpPkey(entry.second.get());
            }
        }
        return EvpPkey();
    }
    void keep(Bytes fingerprint, EVP_PKEY* key) {
        std::lock_guard lock(mutex_);
        // Entries stand in the order they were added and a hit does not move them, so the one
        // dropped is the oldest stored, not the least recently used.
        if (keys_.size() >= kLimit) {
            keys_.erase(keys_.begin());
        }
        if (EVP_PKEY_up_ref(key) == 1) {
            keys_.emplace_back(std::move(fingerprint), EvpPkey(key));
        }
    }
    // Removes all entries with this fingerprint, since keep does not look for duplicates and two
    // threads decoding one key at once may both store it.
    void forget(const Bytes& fingerprint) {
        std::lock_guard lock(mutex_);
        std::erase_if(keys_, [&](const auto& entry) { return entry.first == fingerprint; });
    }

private:
    static constexpr std::size_t kLimit = 8;
    std::mutex mutex_;
    std::vector<std::pair<Bytes, EvpPkey>> keys_;
};

PrivateKeyCache& privateKeys() {
    static PrivateKeyCache cache;
    return cache;
}

Bytes fingerprintOf(std::span<const std::uint8_t> pkcs8) { return CryptoAdapter::digestOf("SHA-256", pkcs8); }

// The DER of an EC key on a named curve, read and written without OpenSSL's
// decoder and encoder framework (which costs several times the agreement
// itself): SEQUENCE { SEQUENCE { id-ecPublicKey, curve }, BIT STRING point }.
// Anything else goes the general way.
constexpr std::uint8_t kEcPublicKeyOid[] = {0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01};

// One DER element at `pos`: its tag, and the span of its contents.
bool derElement(std::span<const std::uint8_t> der, std::size_t& pos, std::uint8_t tag,
                std::span<const std::uint8_t>& contents) {
    // On success pos stands just past the element, ready for the next call; on failure pos and
    // contents are unchanged.
    if (pos + 2 > der.size() || der[pos] != tag) {
        return false;
    }
    std::size_t length = der[pos + 1];
    std::size_t header = 2;
    if (length == 0x81) {
        // After 0x81 the next byte holds the length: 30 81 9b means 155 bytes behind a three-byte
        // header. DER wants the shortest form, so a value below 0x80 is refused here.
        if (pos + 3 > der.size() || der[pos + 2] < 0x80) {
            return false;
        }
        length = der[pos + 2];
        header = 3;
    } else if (length > 0x80) {
        return false;
    }
    if (pos + header + length > der.size()) {
        return false;
    }
    contents = der.subspan(pos + header, length);
    pos += header + length;
    return true;
}

// An empty handle sends decodePublicKey to the general decoder. For P-256, the algorithm holds 19
// bytes (9 for id-ecPublicKey, 10 for the curve) and the bit string 66: a leading zero and the
// 65-byte point.
EvpPkey namedCurveKey(std::span<const std::uint8_t> der) {
    std::size_t pos = 0;
    std::span<const std::uint8_t> outer;
    if (!derElement(der, pos, 0x30, outer) || pos != der.size()) {
        return EvpPkey();
    }
    std::size_t inner = 0;
    std::span<const std::uint8_t> algorithm;
    std::span<const std::uint8_t> bits;
    // Nothing may follow the two elements, and the bit string's first byte, its count of unused
    // bits, must be zero because a point is whole bytes.
    if (!derElement(outer, inner, 0x30, algorithm) || !derElement(outer, inner, 0x03, bits) ||
        inner != outer.size() || bits.size() < 2 || bits[0] != 0) {
        return EvpPkey();
    }
    if (algorithm.size() <= sizeof kEcPublicKeyOid ||
        !std::equal(std::begin(kEcPublicKeyOid), std::end(kEcPublicKeyOid), algorithm.begin())) {
        return EvpPkey();
    }
    const std::span<const std::uint8_t> curve = algorithm.subspan(sizeof kEcPublicKeyOid);
    const unsigned char* p = curve.data();
    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> oid(
        d2i_ASN1_OBJECT(nullptr, &p, static_cast<long>(curve.size())), ASN1_OBJECT_free);
    // One object identifier must fill the rest of the algorithm element; d2i_ASN1_OBJECT moves p
    // past what it read. Spelled-out curve parameters are a SEQUENCE and so fail here.
    const int nid = oid && p == curve.data() + curve.size() ? OBJ_obj2nid(oid.get()) : NID_undef;
    const char* group = nid == NID_undef ? nullptr : OBJ_nid2sn(nid);
    if (group == nullptr) {
        return EvpPkey();
    }
    const std::span<const std::uint8_t> point = bits.subspan(1);
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>(group), 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<std::uint8_t*>(point.data()),
                                          point.size()),
        OSSL_PARAM_construct_end()};
    EvpPkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1) {
        ERR_clear_error();
        return EvpPkey();
    }
    return EvpPkey(key);
}

// The encoding of an EC key on a named curve, as i2d_PUBKEY writes it; empty
// for any other key.
Bytes namedCurveEncoding(EVP_PKEY* key) {
    // An uncompressed P-521 point takes 133 bytes and fits. A value too long for its buffer makes
    // the getter fail, and the general encoder takes over.
    char group[80] = {};
    std::uint8_t point[256] = {};
    std::size_t length = 0;
    if (EVP_PKEY_is_a(key, "EC") != 1 ||
        EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, nullptr) != 1 ||
        EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point, sizeof point, &length) != 1 ||
        length == 0 || point[0] != 0x04) {
        ERR_clear_error();
        return {};
    }
    const int nid = OBJ_sn2nid(group);
    if (nid == NID_undef) {
        return {};
    }
    std::unique_ptr<X509_PUBKEY, decltype(&X509_PUBKEY_free)> spki(X509_PUBKEY_new(), X509_PUBKEY_free);
    // On success X509_PUBKEY_set0_param takes this buffer over and spki frees it, so it must come
    // from OpenSSL's allocator, and only the failure branch frees it by hand.
    unsigned char* copy = static_cast<unsigned char*>(OPENSSL_memdup(point, length));
    if (!spki || copy == nullptr ||
        X509_PUBKEY_set0_param(spki.get(), OBJ_nid2obj(NID_X9_62_id_ecPublicKey), V_ASN1_OBJECT, OBJ_nid2obj(nid), copy,
                               static_cast<int>(length)) != 1) {
        OPENSSL_free(copy);
        ERR_clear_error();
        return {};
    }
    unsigned char* der = nullptr;
    const int size = i2d_X509_PUBKEY(spki.get(), &der);
    if (size <= 0) {
        ERR_clear_error();
        return {};
    }
    Bytes out(der, der + size);
    OPENSSL_free(der);
    return out;
}

}  // namespace

// Tries the cache, then the short reader for named curves, then OpenSSL's decoder. The input must
// be used up to its last byte, the key must fit the algorithm, and an EC key must not spell out
// its curve; only then may it be cached.
EvpPkey CryptoAdapter::decodePublicKey(std::span<const std::uint8_t> x509, std::string_view algorithm, bool keep) {
    loadProviders();
    if (EvpPkey kept = publicKeys().find(x509)) {
        // The cache is searched by encoding alone, so the same bytes may now be requested under
        // another algorithm.
        if (!keyIsA(kept.get(), algorithm)) {
            throw InvalidKeySpecException(std::string("key is no ") + std::string(algorithm) + " key");
        }
        return kept;
    }
    const unsigned char* p = x509.data();
    EvpPkey key = namedCurveKey(x509);
    if (key) {
        // namedCurveKey has already required the whole input, so p is moved to the end to pass the
        // trailing-bytes test.
        p = x509.data() + x509.size();
    } else {
        key.reset(d2i_PUBKEY(nullptr, &p, static_cast<long>(x509.size())));
    }
    if (!key || p != x509.data() + x509.size()) {
        ERR_clear_error();
        throw InvalidKeySpecException(std::string("encoded key spec not recognized"));
    }
    if (!keyIsA(key.get(), algorithm)) {
        throw InvalidKeySpecException(std::string("key is no ") + std::string(algorithm) + " key");
    }
    if (EVP_PKEY_is_a(key.get(), "EC") == 1) {
        // Peers name their curve; spelled-out parameters (a changed cofactor,
        // generator or order) are refused rather than trusted.
        char encoding[32] = {};
        if (EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_EC_ENCODING, encoding, sizeof encoding,
                                           nullptr) == 1 &&
            std::string_view(encoding) == OSSL_PKEY_EC_ENCODING_EXPLICIT) {
            throw InvalidKeySpecException(std::string("explicit curve parameters are not accepted"));
        }
    }
    // With keep false, a cached key is still used, but a new one is not stored and cannot cause
    // the cache to be emptied.
    if (keep) {
        publicKeys().keep(x509, key.get());
    }
    return key;
}

// The curve is compared as spelled, so "P-256" and "secp256r1" are separate entries; keepPointKey
// must have been given the same spelling.
EvpPkey CryptoAdapter::findPointKey(std::string_view curve, std::span<const std::uint8_t> point) {
    return pointKeys().find(pointKeyName(curve, point));
}

void CryptoAdapter::keepPointKey(std::string_view curve, std::span<const std::uint8_t> point, EVP_PKEY* key) {
    pointKeys().keep(pointKeyName(curve, point), key);
}

// Must run before the owner wipes the encoding, because the fingerprint is computed from those
// bytes. Nothing happens if the key is not cached.
void CryptoAdapter::forgetPrivateKey(std::span<const std::uint8_t> pkcs8) {
    privateKeys().forget(fingerprintOf(pkcs8));
}

// A decoded key is always offered to the cache and stays there until forgetPrivateKey removes it
// or eight newer keys push it out. The algorithm is tested on a cache hit as well.
EvpPkey CryptoAdapter::decodePrivateKey(std::span<const std::uint8_t> pkcs8, std::string_view algorithm) {
    loadProviders();
    const Bytes fingerprint = fingerprintOf(pkcs8);
    if (EvpPkey kept = privateKeys().find(fingerprint)) {
        if (!keyIsA(kept.get(), algorithm)) {
            throw InvalidKeySpecException(std::string("key is no ") + std::string(algorithm) + " key");
        }
        return kept;
    }
    const unsigned char* p = pkcs8.data();
    PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(pkcs8.size()));
    const bool whole = p == pkcs8.data() + pkcs8.size();
    EvpPkey key(info != nullptr && whole ? EVP_PKCS82PKEY(info) : nullptr);
    PKCS8_PRIV_KEY_INFO_free(info);
    if (!key) {
        ERR_clear_error();
        throw InvalidKeySpecException(std::string("encoded key spec not recognized"));
    }
    if (!keyIsA(key.get(), algorithm)) {
        throw InvalidKeySpecException(std::string("key is no ") + std::string(algorithm) + " key");
    }
    privateKeys().keep(fingerprint, key.get());
    return key;
}

// An empty result from namedCurveEncoding is no error; the general encoder then runs, and only its
// failure throws.
Bytes CryptoAdapter::encodePublicKey(EVP_PKEY* key) {
    if (Bytes named = namedCurveEncoding(key); !named.empty()) {
        return named;
    }
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0) {
        throw InvalidKeyException("public key not encodable: " + takeErrors());
    }
    Bytes out(der, der + length);
    OPENSSL_free(der);
    return out;
}

Bytes CryptoAdapter::encodePrivateKey(EVP_PKEY* key) {
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
    unsigned char* der = nullptr;
    const int length = info == nullptr ? 0 : i2d_PKCS8_PRIV_KEY_INFO(info, &der);
    PKCS8_PRIV_KEY_INFO_free(info);
    if (length <= 0) {
        throw InvalidKeyException("private key not encodable: " + takeErrors());
    }
    Bytes out(der, der + length);
    // The encoder's buffer holds the private key in the clear, so it is wiped as it is freed; the
    // returned copy is the caller's to wipe.
    OPENSSL_clear_free(der, static_cast<std::size_t>(length));
    return out;
}

// Takes any spelling that curveName understands, such as "P-256". The new key is not put into a
// cache.
EvpPkey CryptoAdapter::generateEcKey(std::string_view curve) {
    loadProviders();
    const std::string name = curveName(curve);
    if (name.empty()) {
        throw InvalidAlgorithmParameterException("unknown curve name: " + std::string(curve));
    }
    EvpPkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_group_name(ctx.get(), name.c_str()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
        throw InvalidAlgorithmParameterException("EC key generation failed: " + takeErrors());
    }
    return EvpPkey(raw);
}

EvpPkey CryptoAdapter::generateRsaKey(int bits, std::uint64_t publicExponent) {
    loadProviders();
    EvpPkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    std::unique_ptr<BIGNUM, decltype(&BN_free)> e(BN_new(), BN_free);
    EVP_PKEY* raw = nullptr;
    if (!ctx || !e || BN_set_word(e.get(), publicExponent) != 1 || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
        throw InvalidAlgorithmParameterException("RSA key generation failed: " + takeErrors());
    }
    return EvpPkey(raw);
}

// Offers PKCS#1 v1.5 padding only, under three spellings in any letter case. A call handles a
// single block, so a 2048-bit key encrypts at most 245 bytes: 256 less 11 of padding.
Bytes CryptoAdapter::rsaCipher(bool encrypt, std::string_view transformation, EVP_PKEY* key,
                               std::span<const std::uint8_t> data) {
    loadProviders();
    const std::string t = AsciiCase::lower(transformation);
    if (t != "rsa" && t != "rsa/ecb/pkcs1padding" && t != "rsa/none/pkcs1padding") {
        noSuchAlgorithm("Cipher", transformation);
    }
    if (key == nullptr || EVP_PKEY_is_a(key, "RSA") != 1) {
        throw InvalidKeyException(std::string("no RSA key"));
    }
    EvpPkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx || (encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
        throw InvalidKeyException("RSA cipher init failed: " + takeErrors());
    }
    std::size_t length = 0;
    auto run = [&](unsigned char* out, std::size_t* outLen) {
        return encrypt ? EVP_PKEY_encrypt(ctx.get(), out, outLen, data.data(), data.size())
                       : EVP_PKEY_decrypt(ctx.get(), out, outLen, data.data(), data.size());
    };
    // With a null output the call reports an upper bound; decrypted text is usually shorter, so
    // the second call's length trims the buffer.
    if (run(nullptr, &length) != 1) {
        throw CryptoOperationException("RSA cipher failed: " + takeErrors());
    }
    Bytes out(length);
    if (run(out.data(), &length) != 1) {
        ERR_clear_error();
        throw CryptoOperationException(encrypt ? "RSA encryption failed" : "RSA decryption failed");
    }
    out.resize(length);
    return out;
}

// Splits at the first "with": "SHA256withRSA" gives digest "sha256" and an RSA key type.
// "NONEwithRSA" is refused because "none" is no known digest, and a name that begins with "with"
// has no digest part.
CryptoAdapter::SignatureName CryptoAdapter::parseSignature(std::string_view name) {
    const std::string lower = AsciiCase::lower(name);
    const std::size_t with = lower.find("with");
    if (with == std::string::npos || with == 0) {
        noSuchAlgorithm("Signature", name);
    }
    SignatureName result;
    const std::string digestPart = lower.substr(0, with);
    const std::string keyPart = lower.substr(with + 4);
    if (keyPart == "rsa") {
        result.keyType = EVP_PKEY_RSA;
    } else if (keyPart == "ecdsa") {
        result.keyType = EVP_PKEY_EC;
    } else if (keyPart == "dsa") {
        result.keyType = EVP_PKEY_DSA;
    } else {
        noSuchAlgorithm("Signature", name);
    }
    if (!hasDigest(digestPart)) {
        noSuchAlgorithm("Signature", name);
    }
    result.digest = digestPart;
    return result;
}

namespace {

void checkSignatureKey(const CryptoAdapter::SignatureName& s, EVP_PKEY* key) {
    const char* type = s.keyType == EVP_PKEY_RSA ? "RSA" : (s.keyType == EVP_PKEY_EC ? "EC" : "DSA");
    if (key == nullptr || EVP_PKEY_is_a(key, type) != 1) {
        throw InvalidKeyException(std::string("key does not suit the signature algorithm"));
    }
}

}  // namespace

// RSA names produce PKCS#1 v1.5 signatures, OpenSSL's default padding, while ECDSA and DSA produce
// a DER sequence of two integers.
Bytes CryptoAdapter::sign(std::string_view signatureAlgorithm, EVP_PKEY* key, std::span<const std::uint8_t> data) {
    const SignatureName s = parseSignature(signatureAlgorithm);
    checkSignatureKey(s, key);
    EvpMdCtx ctx(EVP_MD_CTX_new());
    std::size_t length = 0;
    if (!ctx ||
        EVP_DigestSignInit_ex(ctx.get(), nullptr, EVP_MD_get0_name(digest(s.digest)), nullptr, nullptr, key,
                              nullptr) != 1) {
        throw InvalidKeyException("signature init failed: " + takeErrors());
    }
    // Without an output buffer this call gives only the largest possible size. DER integers vary
    // in length, so an ECDSA signature may come out shorter, hence the final resize.
    if (EVP_DigestSign(ctx.get(), nullptr, &length, data.data(), data.size()) != 1) {
        throw CryptoOperationException("signing failed: " + takeErrors());
    }
    Bytes out(length);
    if (EVP_DigestSign(ctx.get(), out.data(), &length, data.data(), data.size()) != 1) {
        throw CryptoOperationException("signing failed: " + takeErrors());
    }
    out.resize(length);
    return out;
}

bool CryptoAdapter::verify(std::string_view signatureAlgorithm, EVP_PKEY* key, std::span<const std::uint8_t> data,
                           std::span<const std::uint8_t> signature) {
    const SignatureName s = parseSignature(signatureAlgorithm);
    checkSignatureKey(s, key);
    EvpMdCtx ctx(EVP_MD_CTX_new());
    if (!ctx ||
        EVP_DigestVerifyInit_ex(ctx.get(), nullptr, EVP_MD_get0_name(digest(s.digest)), nullptr, nullptr, key,
                                nullptr) != 1) {
        throw InvalidKeyException("signature init failed: " + takeErrors());
    }
    // A mismatch gives 0 and a malformed signature may give a negative value; both return false,
    // and the errors they queue are discarded.
    const int verdict = EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size());
    ERR_clear_error();
    return verdict == 1;
}

// Returns the raw shared secret of own's private and peer's public key; no key derivation function
// is set here. Neither handle changes owner.
Bytes CryptoAdapter::derive(EVP_PKEY* own, EVP_PKEY* peer, bool pad) {
    EvpPkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1) {
        throw InvalidKeyException("key agreement init failed: " + takeErrors());
    }
    // With padding, a DH secret keeps its leading zeros up to the length of the prime. Without it,
    // a secret with one leading zero byte under a 256-byte prime comes out as 255 bytes.
    if (EVP_PKEY_is_a(own, "DH") == 1 && EVP_PKEY_CTX_set_dh_pad(ctx.get(), pad ? 1 : 0) != 1) {
        throw InvalidKeyException("key agreement init failed: " + takeErrors());
    }
    // The last argument makes OpenSSL validate the peer key before it is accepted.
    if (EVP_PKEY_derive_set_peer_ex(ctx.get(), peer, 1) != 1) {
        ERR_clear_error();
        throw InvalidKeyException(std::string("peer key refused"));
    }
    std::size_t length = 0;
    if (EVP_PKEY_derive(ctx.get(), nullptr, &length) != 1) {
        throw InvalidKeyException("key agreement failed: " + takeErrors());
    }
    Bytes out(length);
    if (EVP_PKEY_derive(ctx.get(), out.data(), &length) != 1) {
        ERR_clear_error();
        throw InvalidKeyException(std::string("key agreement failed"));
    }
    out.resize(length);
    return out;
}

// Returns OpenSSL's short name, or an empty string for an unknown curve. "P-256" and "secp256r1"
// both give "prime256v1"; "P-384" is no short name, so EC_curve_nist2nid finds it as "secp384r1".
std::string CryptoAdapter::curveName(std::string_view name) {
    loadProviders();
    const std::string lower = AsciiCase::lower(name);
    int nid = NID_undef;
    if (lower == "secp256r1" || lower == "p-256" || lower == "prime256v1") {
        nid = NID_X9_62_prime256v1;
    } else if (lower == "secp192r1" || lower == "p-192" || lower == "prime192v1") {
        nid = NID_X9_62_prime192v1;
    } else if (!name.empty()) {
        const std::string text(name);
        // The given spelling is tried first because some short names mix cases, such as
        // "brainpoolP256r1"; the lower-case attempt then finds "SECP384R1".
        nid = OBJ_sn2nid(text.c_str());
        if (nid == NID_undef) {
            nid = OBJ_sn2nid(lower.c_str());
        }
        if (nid == NID_undef) {
            nid = EC_curve_nist2nid(AsciiCase::upper(name).c_str());
        }
    }
    ERR_clear_error();
    if (nid == NID_undef) {
        return {};
    }
    // Short names cover more than curves, "SHA256" for one, so building the group shows that the
    // name is a curve this OpenSSL supports.
    EcGroup group(EC_GROUP_new_by_curve_name(nid));
    ERR_clear_error();
    return group ? std::string(OBJ_nid2sn(nid)) : std::string();
}

}  // namespace vorn
