/*
 * Derives keys and IVs from shared secrets, runs ciphers, signatures and key agreements through
 * CryptoAdapter and OpenSSL, and does Schnorr arithmetic on EcCurve points. Session, local and
 * sync messages share one path: a Protection names the labels, protect() turns secret plus label
 * into key and IV by HMAC, and encryptWith() or decryptWith() runs the cipher. Key agreement has
 * an order: startKeyAgreement() makes the private half that finishKeyAgreement() later needs,
 * while answerKeyAgreement() does the other side in one call. The state held here is the installed
 * random provider, which newSecureRandom() consults, and a few constants built on first use.
 */
#include "crypto/VornCryptoServices.h"

#include <algorithm>
#include <new>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/param_build.h>

#include "crypto/CryptoAdapter.h"
#include "crypto/errors/CryptoOperationException.h"
#include "crypto/errors/InvalidKeyException.h"
#include "crypto/errors/InvalidKeySpecException.h"
#include "crypto/JceProviderControl.h"
#include "crypto/keys/KeyPairGeneratorSpi.h"
#include "crypto/errors/NoSuchAlgorithmException.h"
#include "crypto/random/OsSecureRandom.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/TextEncoding.h"
#include "foundation/log/Log.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/text/StringUtils.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

// One slot for the whole process. newSecureRandom() reads it on each call, so installing a
// provider affects generators made afterwards and not those already handed out.
Installed<const RandomProvider> VornCryptoServices::randomProvider_;

namespace {

constexpr std::string_view TAG = "VORN-CryptoServices";

// Absent, empty and "none" in any letter case mean the same thing: no algorithm chosen. The
// capability checks count that as supported, and the asymmetric message methods use it to decide
// whether data may pass through without a key.
bool isNoneName(const std::optional<std::string>& name) {
    return !name || name->empty() || AsciiCase::equalsIgnoreCase(*name, "none");
}

std::string indexError(std::size_t index, std::size_t length) {
    return "Index " + std::to_string(index) + " out of bounds for length " + std::to_string(length);
}

// The index-th non-empty piece of a name split at "/", as split() gives it,
// without building the list; absent when there are fewer pieces.
std::optional<std::string_view> piece(std::string_view text, std::size_t index) {
    // Empty pieces are stepped over without using up the index. For "AES//CBC" and index 1, "AES"
    // lowers the index to 0, the empty piece between the slashes is skipped, and "CBC" is
    // returned. "AES/" has no piece 1. The result points into the caller's text and must not
    // outlive it.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t slash = text.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? text.size() : slash;
        if (end > start) {
            if (index == 0) {
                return text.substr(start, end - start);
            }
            --index;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Returns a reference into the caller's vector, so the vector has to live as long as the result is
// used. A caller that passes a temporary list must copy the string within the same expression, as
// getKeyAlgoritm() does.
const std::string& token(const std::vector<std::string>& tokens, std::size_t index) {
    if (index >= tokens.size()) {
        throw IndexOutOfBoundsException(indexError(index, tokens.size()));
    }
    return tokens[index];
}

bool isAsciiText(std::string_view text) {
    // The cast matters where char is signed: there a byte such as 0xC3 is negative and would pass
    // the comparison as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Codings under which ASCII text is its own bytes.
bool keepsAscii(std::string_view coding) {
    // Exact match first, which spares the usual name the case-insensitive walk through the list. A
    // coding that is not listed is no error; it merely sends LabelBytes to the general encoder.
    if (coding == "UTF-8") {
        return true;  // what every message names
    }
    for (const std::string_view name : {"UTF-8", "UTF8", "US-ASCII", "ASCII", "ISO-8859-1", "ISO8859-1", "LATIN1"}) {
        if (AsciiCase::equalsIgnoreCase(coding, name)) {
            return true;
        }
    }
    return false;
}

// The bytes a label and its counter stand for under a coding: those of the
// text as it is for ASCII under a coding that keeps it (on the stack, as every
// message derives two), else the text encoded.
class LabelBytes {
public:
    // Joins label, extra and counter in that order with nothing between them; both sides of a
    // protocol must feed the MAC these same bytes. A ten-character label with counter "12" gives
    // twelve bytes.
    LabelBytes(std::string_view label, const std::optional<std::u16string>& extra, std::string_view counter,
               std::string_view coding) {
        // The short path needs all four conditions. Any extra text, even plain ASCII, goes through
        // the encoder, and so does input longer than the buffer, which would otherwise be overrun
        // by the copies below.
        if (!extra && label.size() + counter.size() <= small_.size() && isAsciiText(label) && isAsciiText(counter) &&
            keepsAscii(coding)) {
            auto* end = std::copy(label.begin(), label.end(), small_.begin());
            end = std::copy(counter.begin(), counter.end(), end);
            view_ = std::span<const std::uint8_t>(small_.data(), static_cast<std::size_t>(end - small_.begin()));
            return;
        }
        std::u16string text = TextEncoding::fromAscii(label);
        if (extra) {
            text += *extra;
        }
        text += TextEncoding::fromAscii(counter);
        large_ = TextEncoding::encode(text, coding);
        // Must follow the assignment to large_, since the view points at that vector's storage.
        view_ = large_;
    }
    // view_ points into this object's own small_ or large_, so a copy would hold a view of the
    // object it was copied from.
    LabelBytes(const LabelBytes&) = delete;
    LabelBytes& operator=(const LabelBytes&) = delete;

    // Valid only while this object lives. Passing the view of a temporary straight into a call
    // works because the temporary lasts until the end of the full expression; storing the view and
    // using it on a later line would not.
    std::span<const std::uint8_t> view() const { return view_; }

private:
    std::array<std::uint8_t, 48> small_;  // only the part in view_ is written
    Bytes large_;
    std::span<const std::uint8_t> view_;
};

// The skeleton every derived-key protection follows: key from the key label,
// IV (when the mode takes one) from the IV secret over the IV label input.
struct Protection {
    // The labels are views and ivSecret is a bare pointer, so a Protection owns neither and must
    // be used while the caller's arguments are alive. Key and IV secret are separate because the
    // local methods take the IV from a different secret than the key.
    std::string_view keyLabel;
    std::string_view ivLabel;
    const OptBytes* ivSecret;
    std::optional<std::u16string> ivExtra;
    std::string ivCounter;
};

// A MAC on the stack, wiped when done; a derived key is its first bytes,
// zero-filled where the MAC is shorter.
class StackMac {
public:
    // Computes the MAC straight into the member buffer, so no heap copy of a derived key is left
    // behind. An absent secret throws here, while an empty one is passed on to the MAC.
    StackMac(const OptBytes& secret, std::span<const std::uint8_t> data, std::string_view hmacAlgorithm) {
        CryptoAdapter::hmacDigest(hmacAlgorithm);  // an unknown name fails before the key is looked at
        if (!secret) {
            throw IllegalArgumentException(std::string("Missing argument"));
        }
        length_ = CryptoAdapter::hmacInto(hmacAlgorithm, *secret, data, bytes_);
    }
    // OPENSSL_cleanse is used because a plain memset on an object about to die may be optimised
    // away.
    ~StackMac() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
    StackMac(const StackMac&) = delete;
    StackMac& operator=(const StackMac&) = delete;

    // Exactly the bytes the MAC produced, whereas key() cuts to the cipher's key length and may
    // reach past them. Both views die with this object.
    std::span<const std::uint8_t> mac() const { return std::span<const std::uint8_t>(bytes_).first(length_); }
    // Symmetric keys are at most 32 bytes, half the buffer.
    std::span<const std::uint8_t> key(std::size_t length) const {
        // The length must not exceed the buffer size, as span::first does not have to check it.
        // The lengths passed here come from getSymetricKeyLenght(), whose largest result is 32.
        return std::span<const std::uint8_t>(bytes_).first(length);
    }

private:
    // The braces zero the whole array. key() may read beyond length_, and without the initialiser
    // it would hand out indeterminate bytes there.
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> bytes_{};
    std::size_t length_ = 0;
};

using OptSpan = std::optional<std::span<const std::uint8_t>>;

// Keeps absent and empty apart: an empty IV becomes an empty span, not nullopt. The span borrows
// from the argument.
OptSpan viewOf(const OptBytes& bytes) {
    return bytes ? OptSpan(*bytes) : std::nullopt;
}

// A longer IV is accepted and cut, which is how a whole MAC can serve as IV: of a 32-byte
// HMAC-SHA256 result, AES uses the first 16 bytes and DESede the first 8. An absent or shorter IV
// throws instead of being padded.
std::span<const std::uint8_t> ivPrefix(std::string_view keyAlgorithm, const OptSpan& iv) {
    const auto length = static_cast<std::size_t>(VornCryptoServices::getInitVectorLenght(keyAlgorithm));
    if (!iv || iv->size() < length) {
        throw IllegalArgumentException(std::string("IV buffer too short for given offset/length combination"));
    }
    return iv->first(length);
}

// The cipher under a key's bytes and algorithm, for SecretKey holders and
// derived-key protection alike; an absent IV is none. Whether the mode takes
// one is worked out from the transformation unless the caller knows it.
OptBytes encryptWith(const OptBytes& data, std::span<const std::uint8_t> key, std::string_view keyAlgorithm,
                     std::string_view transformation, const OptSpan& iv, std::optional<bool> takesIv = std::nullopt) {
    // Absent data gives an absent result here, while decryptWith() treats it as an error. Callers
    // of the encrypting methods therefore have to expect nullopt.
    if (!data) {
        return std::nullopt;
    }
    try {
        OptSpan ivPart;
        // When the mode takes no IV, a supplied one is ignored and ivPart stays absent. protect()
        // passes its own answer so that the transformation is not parsed twice.
        if (takesIv ? *takesIv : VornCryptoServices::isInicialzationVector(transformation)) {
            ivPart = ivPrefix(keyAlgorithm, iv);
        }
        return CryptoAdapter::symmetric(true, transformation, key, ivPart, *data);
    } catch (const std::exception&) {
        // Logs lengths and the transformation name, never key or data bytes. The text of the
        // caught exception is not logged either, and the caller sees just the general error code.
        Log::e(TAG, "data length: " + std::to_string(data->size()) + " key length: " + std::to_string(key.size()) +
                        " algorithm: " + std::string(transformation));
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTOGRAPHIC_ERROR));
    }
}

Bytes decryptWith(const OptBytes& data, std::span<const std::uint8_t> key, std::string_view keyAlgorithm,
                  std::string_view transformation, const OptSpan& iv, std::optional<bool> takesIv = std::nullopt) {
    try {
        // Checked inside the try on purpose of the result: a missing buffer, a short IV and a
        // failed cipher all leave as the same CRYPTO_ERR. Moved out of the try, the null case
        // would surface as IllegalArgumentException.
        if (!data) {
            throw IllegalArgumentException(std::string("Null input buffer"));
        }
        OptSpan ivPart;
        if (takesIv ? *takesIv : VornCryptoServices::isInicialzationVector(transformation)) {
            ivPart = ivPrefix(keyAlgorithm, iv);
        }
        return CryptoAdapter::symmetric(false, transformation, key, ivPart, *data);
    } catch (const std::exception&) {
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
    }
}

// Key and IV stay on the stack: every session message derives both.
OptBytes protect(bool encrypt, const OptBytes& data, const OptBytes& secret, std::string_view hmacAlgorithm,
                 std::string_view transformation, std::int32_t keyBits, std::string_view coding,
                 const Protection& p) {
    // Common path of the session, local and sync methods. With "AES/CBC/PKCS5Padding" and 256 key
    // bits, the key is the first 32 bytes of the HMAC of keyLabel under secret, and the IV the
    // first 16 bytes of the HMAC of ivLabel, ivExtra and ivCounter under *ivSecret. Errors raised
    // while deriving happen outside the try blocks of encryptWith() and decryptWith(), so they
    // reach the caller with their own types.
    if (!secret) {
        unsupported();
    }
    // Cipher name and key length are settled before any MAC is computed, so an unsupported
    // transformation fails without a key having been derived.
    const std::string keyAlgorithm = VornCryptoServices::getKeyAlgoritm(transformation);
    const auto length = static_cast<std::size_t>(VornCryptoServices::getSymetricKeyLenght(keyAlgorithm, keyBits));
    const StackMac key(secret, LabelBytes(p.keyLabel, std::nullopt, "", coding).view(), hmacAlgorithm);
    const bool takesIv = VornCryptoServices::isInicialzationVector(transformation);
    // StackMac cannot be copied or moved, so it is built in place, and only if the mode needs it.
    // A mode without an IV thus works even when *ivSecret is absent; with one, an absent ivSecret
    // throws from the StackMac constructor.
    std::optional<StackMac> iv;
    if (takesIv) {
        iv.emplace(*p.ivSecret, LabelBytes(p.ivLabel, p.ivExtra, p.ivCounter, coding).view(), hmacAlgorithm);
    }
    // A view into iv, which stays alive until the cipher call below has returned.
    const OptSpan ivBytes = iv ? OptSpan(iv->mac()) : std::nullopt;
    if (encrypt) {
        return encryptWith(data, key.key(length), keyAlgorithm, transformation, ivBytes, takesIv);
    }
    // On this path the result always holds a value, because decryptWith() returns plain Bytes or
    // throws. The decrypting methods rely on that when they dereference the result of protect().
    return decryptWith(data, key.key(length), keyAlgorithm, transformation, ivBytes, takesIv);
}

// Used by the local methods, whose IV input is a constant, so the same secrets always give the
// same key and IV. GCM loses both secrecy and integrity when a key and IV pair is used for
// different messages. A bare name such as "AES" has no second token and passes.
void refuseGcm(std::string_view transformation) {
    const std::vector<std::string> tokens = VornCryptoServices::split(transformation, "/");
    if (tokens.size() >= 2 && AsciiCase::equalsIgnoreCase(tokens[1], "GCM")) {
        unsupported();
    }
}

// For callers that cannot go on without a curve: an unknown name throws here, while getEcSpec()
// reports it as nullopt.
EcCurve requireCurve(std::string_view curveName) {
    std::optional<EcCurve> curve = EcCurve::byName(curveName);
    if (!curve) {
        throw NoSuchAlgorithmException("unknown curve: " + std::string(curveName));
    }
    return *curve;
}

// Moves ownership from the unique holder to a shared one with the matching OpenSSL deleter. Should
// allocating the shared state fail, shared_ptr runs the deleter itself, so the released key does
// not leak.
std::shared_ptr<EVP_PKEY> share(EvpPkey key) {
    return std::shared_ptr<EVP_PKEY>(key.release(), EVP_PKEY_free);
}

// Builds an OpenSSL EC key from raw numbers. A null privateScalar selects a public-only key;
// otherwise scalar and point go in together, and the caller must have computed the point from that
// same scalar.
EvpPkey ecKeyFromParts(const EcCurve& curve, const BIGNUM* privateScalar, const Bytes& publicPoint) {
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    // The builder keeps references to the pushed point and scalar until OSSL_PARAM_BLD_to_param()
    // has run, so both must stay alive and unchanged until then. The conditions short-circuit, so
    // nothing is pushed to a null builder.
    if (!bld || OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, curve.name().c_str(), 0) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, publicPoint.data(),
                                         publicPoint.size()) != 1 ||
        (privateScalar != nullptr && OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, privateScalar) != 1)) {
        throw std::bad_alloc();
    }
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()),
                                                                   OSSL_PARAM_free);
    EvpPkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* raw = nullptr;
    // The selection must agree with what was pushed: EVP_PKEY_KEYPAIR when there is a scalar,
    // EVP_PKEY_PUBLIC_KEY when there is none. A refusal by OpenSSL becomes
    // InvalidKeySpecException, which getPrivateKeyFromECBigIntAndCurve() catches and turns into an
    // empty key.
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &raw, privateScalar != nullptr ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                          params.get()) != 1) {
        throw InvalidKeySpecException("EC key not accepted: " + CryptoAdapter::takeErrors());
    }
    return EvpPkey(raw);
}

// Works in two stages: first an object that holds just the group p and g, then a key pair
// generated from that object's context. Both sides of an agreement have to use the same group for
// their secrets to match.
EvpPkey dhGroupKey() {
    const BigInteger& p = VornCryptoServices::getDhModulus();
    const BigInteger& g = VornCryptoServices::getDhGenerator();
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    if (!bld || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_P, p.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_G, g.get()) != 1) {
        throw std::bad_alloc();
    }
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()),
                                                                   OSSL_PARAM_free);
    EvpPkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr));
    EVP_PKEY* domain = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &domain, EVP_PKEY_KEY_PARAMETERS, params.get()) != 1) {
        throw CryptoOperationException("DH parameters refused: " + CryptoAdapter::takeErrors());
    }
    // Takes ownership at once, so the group object is released on the throwing paths below as
    // well.
    EvpPkey domainKey(domain);
    EvpPkeyCtx gen(EVP_PKEY_CTX_new_from_pkey(nullptr, domainKey.get(), nullptr));
    EVP_PKEY* raw = nullptr;
    if (!gen || EVP_PKEY_keygen_init(gen.get()) != 1 || EVP_PKEY_keygen(gen.get(), &raw) != 1) {
        throw CryptoOperationException("DH key generation failed: " + CryptoAdapter::takeErrors());
    }
    return EvpPkey(raw);
}

// A fresh key of the same group as `peer`.
EvpPkey sameGroupKey(EVP_PKEY* peer) {
    // A context made from an existing key takes over its group parameters, so a peer that holds
    // just a public key is enough. The key generated has its own private part.
    EvpPkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, peer, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
        throw CryptoOperationException("EC key generation failed: " + CryptoAdapter::takeErrors());
    }
    return EvpPkey(raw);
}

}  // namespace

// --- random numbers, identifiers, digests, check digits

void VornCryptoServices::setRandomProvider(std::shared_ptr<const RandomProvider> provider) {
    randomProvider_.set(std::move(provider));
}

std::shared_ptr<const RandomProvider> VornCryptoServices::getRandomProvider() {
    return randomProvider_.get();
}

// Falls back to the operating system source both when no provider is installed and when the
// provider returns nothing for the requested name. The result is therefore never null, and callers
// use it unchecked.
std::unique_ptr<SecureRandomSpi> VornCryptoServices::newSecureRandom() {
    if (auto provider = randomProvider_.get()) {
        if (auto random = provider->newSecureRandom("SHA1PRNG")) {
            return random;
        }
    }
    return std::make_unique<OsSecureRandom>();
}

const Bytes& VornCryptoServices::getDhModulusBytes() {
    // Decoded on the first call and then shared; C++ makes initialisation of a local static safe
    // between threads. The returned reference stays valid until static objects are destroyed at
    // exit.
    static const Bytes modulus = [] {
        // The 1024-bit modulus published for SKIP.
        static constexpr std::string_view hex =
            "F488FD584E49DBCD20B49DE49107366B336C380D451D0F7C88B31C7C5B2D8EF6"
            "F3C923C043F0A55B188D8EBB558CB85D38D334FD7C175743A31D186CDE33212C"
            "B52AFF3CE1B1294018118D7C84A70A72D686C40319C807297ACA950CD9969FAB"
            "D00A509B0246D3083D66A45D419F9C7CBD894B221926BAABA25EC355E92F78C7";
        Bytes out;
        // Takes two hex digits per byte, so the text needs an even number of them. The 256 digits
        // here become 128 bytes.
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
        }
        return out;
    }();
    return modulus;
}

const BigInteger& VornCryptoServices::getDhModulus() {
    // Read as unsigned because the top bit of the first byte is set; a two's complement reading
    // would make the modulus negative.
    static const BigInteger p = BigInteger::fromUnsigned(getDhModulusBytes());
    return p;
}

const BigInteger& VornCryptoServices::getDhGenerator() {
    static const BigInteger g(2);
    return g;
}

// Entry i is ten to the power i, for i from 0 to 10. The last entry no longer fits 32 bits, hence
// the 64-bit element type.
const std::array<std::int64_t, 11>& VornCryptoServices::getPowersOfTen() {
    static constexpr std::array<std::int64_t, 11> powers = {
        1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL, 1000000000LL,
        10000000000LL};
    return powers;
}

Bytes VornCryptoServices::generateRandom(std::int32_t count) {
    // Without this check a negative count would turn into an enormous size in the cast. Zero is
    // allowed and gives an empty result.
    if (count < 0) {
        throw IllegalArgumentException(std::to_string(count));
    }
    Bytes out(static_cast<std::size_t>(count));
    newSecureRandom()->engineNextBytes(out);
    return out;
}

// Returns a value from 0 to n-1, each equally likely, by drawing 64 random bits and discarding
// those that would favour some remainders.
std::uint64_t VornCryptoServices::uniformBelow(std::uint64_t n) {
    if (n == 0) {
        throw IllegalArgumentException(std::string("empty range"));
    }
    // 2^64 mod n values at the bottom would be drawn once more often than the rest.
    const std::uint64_t threshold = (0 - n) % n;
    const auto generator = newSecureRandom();
    for (;;) {
        std::array<std::uint8_t, 8> b{};
        generator->engineNextBytes(b);
        std::uint64_t r = 0;
        for (const std::uint8_t byte : b) {
            r = (r << 8) | byte;
        }
        // The threshold is below half the range for any n, so on average fewer than two draws are
        // needed.
        if (r >= threshold) {
            return r % n;
        }
    }
}

// Produces a random UUID of version 4 in the usual 8-4-4-4-12 grouping, from 16 bytes of
// generateRandom().
std::string VornCryptoServices::generateUUID() {
    Bytes b = generateRandom(16);
    // Overwrites six of the random bits with the marks the format requires. A byte 6 of 0xAB
    // becomes 0x4B, so the third group starts with 4; a byte 8 of 0xFF becomes 0xBF, so the fourth
    // group starts with 8, 9, a or b. This must come before the bytes are packed into the two
    // halves.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    for (int i = 0; i < 8; ++i) {
        high = (high << 8) | b[static_cast<std::size_t>(i)];
        low = (low << 8) | b[static_cast<std::size_t>(i + 8)];
    }
    const auto s = [](std::uint64_t v) { return static_cast<std::int64_t>(v); };
    // The shifted values still carry higher bits, which digits() masks off; shifting alone places
    // each group at the low end.
    return digits(s(high >> 32), 8) + "-" + digits(s(high >> 16), 4) + "-" + digits(s(high), 4) + "-" +
           digits(s(low >> 48), 4) + "-" + digits(s(low), 12);
}

// Gives the lowest count hex digits of value with leading zeros kept. The extra bit m just above
// them forces the full width: for value 0x12AB0007 and count 4, v is 0x10007, its text "10007",
// and dropping the first character leaves "0007".
std::string VornCryptoServices::digits(std::int64_t value, std::int32_t count) {
    // A 64-bit shift: only its low six bits count.
    const auto shift = static_cast<unsigned>((static_cast<std::uint32_t>(count) * 4U) & 63U);
    const std::uint64_t m = std::uint64_t{1} << shift;
    const std::uint64_t v = m | (static_cast<std::uint64_t>(value) & (m - 1U));
    const std::string text = StringUtils::toHexString(static_cast<std::int64_t>(v));
    return text.substr(1);
}

// An absent second part is passed on as an empty span, so it gives the same digest as a second
// part that is present but empty.
Bytes VornCryptoServices::newFileDigest(std::string_view algorithm, std::span<const std::uint8_t> first,
                                       const OptBytes& second) {
    return CryptoAdapter::digestOf(algorithm, first, second ? std::span<const std::uint8_t>(*second)
                                                            : std::span<const std::uint8_t>());
}

Bytes VornCryptoServices::newFileDigest(std::string_view algorithm, std::span<const std::string_view> parts) {
    return CryptoAdapter::digestOfParts(algorithm, parts);
}

OptBytes VornCryptoServices::doDigest(const OptBytes& data, std::string_view algorithm) {
    // Absent input stays absent, while empty input is still hashed and gives a real digest.
    if (!data) {
        return std::nullopt;
    }
    return CryptoAdapter::digestOf(algorithm, *data);
}

Bytes VornCryptoServices::doHmac(const OptBytes& key, std::span<const std::uint8_t> data,
                                 std::string_view algorithm) {
    // Copies the MAC out, since the stack buffer is wiped on return. The copy is an ordinary Bytes
    // and is not wiped for the caller; doUkpSessionSignature() hands such a result to SecureBytes
    // for that reason. An absent key throws IllegalArgumentException.
    const StackMac mac(key, data, algorithm);
    return Bytes(mac.mac().begin(), mac.mac().end());
}

// Computes the Luhn check digit for the lowest count decimal digits of number. For 1234 and count
// 4, read from the right: 4 doubled is 8, 3 stays, 2 doubled is 4, 1 stays. The sum is 16, so the
// check digit is 4.
std::int32_t VornCryptoServices::calcChecksum(std::int64_t number, std::int32_t count) {
    // Entry d is the digit sum of twice d, so 7 maps to 5 because 14 gives 1 + 4.
    static constexpr std::array<std::int32_t, 10> doubledDigits = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    // A negative number would give negative remainders, which the table lookup below would turn
    // into an index far out of range.
    if (number < 0) {
        throw IndexOutOfBoundsException(std::string("negative number"));
    }
    std::int32_t sum = 0;
    bool doubled = true;
    // Digits beyond count are ignored. If count exceeds the number's length, the extra zeros add
    // nothing to the sum, and a count of zero or less returns 0.
    for (std::int32_t i = 0; i < count; ++i) {
        auto d = static_cast<std::int32_t>(number % 10);
        number /= 10;
        if (doubled) {
            d = doubledDigits[static_cast<std::size_t>(d)];
        }
        sum += d;
        doubled = !doubled;
    }
    // The result tops the sum up to the next multiple of ten. A remainder of 0 needs its own case,
    // as 10 - 0 would not be a single digit.
    std::int32_t r = sum % 10;
    if (r > 0) {
        r = 10 - r;
    }
    return r;
}

bool VornCryptoServices::contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// CRYPTO_memcmp takes time that depends on the length and not on where the bytes differ, unlike
// memcmp or operator==. Sizes must match first, because it reads the same number of bytes from
// both. Two absent values count as unequal, so a missing MAC never matches.
bool VornCryptoServices::isMacEqual(const OptBytes& a, const OptBytes& b) {
    if (!a || !b || a->size() != b->size()) {
        return false;
    }
    return CRYPTO_memcmp(a->data(), b->data(), a->size()) == 0;
}

// --- symmetric ciphers and derived keys

OptBytes VornCryptoServices::symmetricEncrypt(const OptBytes& data, const SecretKey& key,
                                              std::string_view transformation, const OptBytes& iv) {
    // Hands over no takesIv value, so encryptWith() works it out from the transformation. The IV
    // is borrowed for the call and may be longer than the cipher needs.
    return encryptWith(data, key.getEncoded(), key.getAlgorithm(), transformation, viewOf(iv));
}

Bytes VornCryptoServices::symmetricDecrypt(const OptBytes& data, const SecretKey& key,
                                           std::string_view transformation, const OptBytes& iv) {
    return decryptWith(data, key.getEncoded(), key.getAlgorithm(), transformation, viewOf(iv));
}

// Looks at the second piece of the transformation: "AES/CBC/PKCS5Padding" and "AES/GCM/NoPadding"
// answer true, "AES/ECB/PKCS5Padding" and a bare "AES" false. Any mode other than CBC and GCM
// reaches the cipher without an IV.
bool VornCryptoServices::isInicialzationVector(std::string_view transformation) {
    if (!contains(transformation, "/")) {
        return false;
    }
    const std::optional<std::string_view> found = piece(transformation, 1);
    // Reached for text such as "AES/", which has a slash but no second piece. token() throws here,
    // so the dereference below is not executed without a value.
    if (!found) {
        (void)token(split(transformation, "/"), 1);  // fails as a short list does
    }
    const std::string_view mode = *found;
    return AsciiCase::equalsIgnoreCase(mode, "CBC") || AsciiCase::equalsIgnoreCase(mode, "GCM");
}

// Equals the cipher's block size in bytes and depends on the cipher alone, so AES gets 16 bytes
// under GCM as well as CBC. ivPrefix() uses it both as the minimum and as the length cut off.
std::int32_t VornCryptoServices::getInitVectorLenght(std::string_view keyAlgorithm) {
    if (AsciiCase::equalsIgnoreCase(keyAlgorithm, "DESede") || AsciiCase::equalsIgnoreCase(keyAlgorithm, "DES")) {
        return 8;
    }
    if (AsciiCase::equalsIgnoreCase(keyAlgorithm, "AES")) {
        return 16;
    }
    unsupported();
}

std::string VornCryptoServices::getKeyAlgoritm(std::string_view transformation) {
    // Gives "AES" for both "AES/CBC/PKCS5Padding" and "AES". Text that is empty or consists of
    // slashes has no first piece and throws IndexOutOfBoundsException below.
    if (const std::optional<std::string_view> first = piece(transformation, 0)) {
        return std::string(*first);
    }
    return token(split(transformation, "/"), 0);  // fails as an empty list does
}

// Key length in bytes from cipher and bit count. Unlisted bit counts fall back to a default
// instead of failing: DESede gives 16 for 112 and otherwise 24, AES gives 24 for 192, 32 for 256
// and otherwise 16, and DES gives 8 whatever the bits. Only an unknown cipher is refused. A new
// entry above 64 bytes would overrun StackMac::key().
std::int32_t VornCryptoServices::getSymetricKeyLenght(std::string_view keyAlgorithm, std::int32_t keyBits) {
    std::int32_t result = -1;
    if (AsciiCase::equalsIgnoreCase(keyAlgorithm, "DESede")) {
        result = 24;
        if (keyBits == 112) {
            result = 16;
        }
        if (keyBits == 168) {
            result = 24;
        }
    }
    if (AsciiCase::equalsIgnoreCase(keyAlgorithm, "DES")) {
        result = 8;
    }
    if (AsciiCase::equalsIgnoreCase(keyAlgorithm, "AES")) {
        result = keyBits == 192 ? 24 : (keyBits == 256 ? 32 : 16);
    }
    if (result < 0) {
        unsupported();
    }
    return result;
}

std::vector<std::string> VornCryptoServices::split(std::string_view text, std::string_view delimiters) {
    return StringUtils::split(text, delimiters);
}

// Returns the whole MAC, not cut to a cipher's key length. protect() derives the same bytes on the
// stack, so a change to the label input must be made in both places.
Bytes VornCryptoServices::hmacSecondaryKey(const OptBytes& secret, std::string_view label,
                                           std::string_view hmacAlgorithm, std::string_view coding) {
    return doHmac(secret, LabelBytes(label, std::nullopt, "", coding).view(), hmacAlgorithm);
}

// The counter enters as decimal text, not as binary: counter 7 appends the character "7" to the
// label.
Bytes VornCryptoServices::hmacSecondaryInitVector(const OptBytes& secret, std::string_view label,
                                                  std::int32_t counter, std::string_view hmacAlgorithm,
                                                  std::string_view coding) {
    return doHmac(secret, LabelBytes(label, std::nullopt, std::to_string(counter), coding).view(), hmacAlgorithm);
}

// Places extra between label and counter, so extra "ab" with counter 5 appends "ab5" to the label.
// With extra absent, the input is the same as that of the overload without it.
Bytes VornCryptoServices::hmacSecondaryInitVector(const OptBytes& secret, std::string_view label,
                                                  const std::optional<std::u16string>& extra, std::int64_t counter,
                                                  std::string_view hmacAlgorithm, std::string_view coding) {
    return doHmac(secret, LabelBytes(label, extra, std::to_string(counter), coding).view(), hmacAlgorithm);
}

// Uses two HMAC steps: the first turns the session secret and the signature label into a MAC key,
// the second runs over the data with that key at full MAC length. The session secret itself is
// thus never the key for message data.
Bytes VornCryptoServices::doUkpSessionSignature(std::span<const std::uint8_t> data, const OptBytes& sessionSecret,
                                                std::string_view hmacAlgorithm, std::string_view coding) {
    if (!sessionSecret) {
        unsupported();
    }
    Bytes macKey = hmacSecondaryKey(sessionSecret, ProtocolLabels::SESSION_SIGNATURE, hmacAlgorithm, coding);
    SecureBytes key(std::move(macKey));
    return CryptoAdapter::hmac(hmacAlgorithm, key.view(), data);
}

OptBytes VornCryptoServices::doUkpSessionEncryptMessage(const OptBytes& data, const OptBytes& sessionSecret,
                                                        std::string_view hmacAlgorithm,
                                                        std::string_view transformation, std::int32_t keyBits,
                                                        std::int32_t counter, std::string_view coding) {
    // The key depends on the secret and label and so stays the same through a session; the counter
    // changes just the IV. Sender and receiver must therefore use the same counter for a message.
    const Protection p{ProtocolLabels::SESSION_ENCRYPTION, ProtocolLabels::CLIENT_IV, &sessionSecret, std::nullopt,
                       std::to_string(counter)};
    return protect(true, data, sessionSecret, hmacAlgorithm, transformation, keyBits, coding, p);
}

Bytes VornCryptoServices::doUkpSessionDecryptMessage(const OptBytes& data, const OptBytes& sessionSecret,
                                                     std::string_view hmacAlgorithm, std::string_view transformation,
                                                     std::int32_t keyBits, std::int32_t counter,
                                                     std::string_view coding) {
    // Names SERVER_IV where the encrypting method names CLIENT_IV. The two methods serve the two
    // directions of a session and are not meant as each other's inverse.
    const Protection p{ProtocolLabels::SESSION_ENCRYPTION, ProtocolLabels::SERVER_IV, &sessionSecret, std::nullopt,
                       std::to_string(counter)};
    return *protect(false, data, sessionSecret, hmacAlgorithm, transformation, keyBits, coding, p);
}

OptBytes VornCryptoServices::doLocalEncrypt(const OptBytes& data, const OptBytes& secret,
                                            std::string_view hmacAlgorithm, std::string_view transformation,
                                            std::int32_t keyBits, std::string_view coding,
                                            const OptBytes& ivSecret) {
    if (!secret) {
        unsupported();
    }
    refuseGcm(transformation);
    // Key and IV use the same label but different input: the key is made from the label alone
    // under secret, the IV from the label followed by "0" under ivSecret. Nothing in it varies by
    // message, so equal arguments give equal output. ivSecret may be absent if the mode takes no
    // IV.
    const Protection p{ProtocolLabels::LOCAL, ProtocolLabels::LOCAL, &ivSecret, std::nullopt, "0"};
    return protect(true, data, secret, hmacAlgorithm, transformation, keyBits, coding, p);
}

Bytes VornCryptoServices::doLocalDecrypt(const OptBytes& data, const OptBytes& secret, std::string_view hmacAlgorithm,
                                         std::string_view transformation, std::int32_t keyBits,
                                         std::string_view coding, const OptBytes& ivSecret) {
    if (!secret) {
        unsupported();
    }
    refuseGcm(transformation);
    // Must name the same labels and counter as doLocalEncrypt(); data stored earlier cannot be
    // decrypted once either changes.
    const Protection p{ProtocolLabels::LOCAL, ProtocolLabels::LOCAL, &ivSecret, std::nullopt, "0"};
    return *protect(false, data, secret, hmacAlgorithm, transformation, keyBits, coding, p);
}

OptBytes VornCryptoServices::doLfSyncEncrypt(const OptBytes& data, const OptBytes& secret,
                                             std::string_view hmacAlgorithm, std::string_view transformation,
                                             std::int32_t keyBits, const std::optional<std::u16string>& extra,
                                             std::int64_t counter, std::string_view coding) {
    // Key and IV come from the same secret, told apart by their labels. The caller varies the IV
    // through extra and counter, and has to supply the same pair again to doLfSyncDecrypt(), which
    // uses these same labels.
    const Protection p{ProtocolLabels::SYNC, ProtocolLabels::LOCAL_FACTOR_IV, &secret, extra,
                       std::to_string(counter)};
    return protect(true, data, secret, hmacAlgorithm, transformation, keyBits, coding, p);
}

Bytes VornCryptoServices::doLfSyncDecrypt(const OptBytes& data, const OptBytes& secret,
                                          std::string_view hmacAlgorithm, std::string_view transformation,
                                          std::int32_t keyBits, const std::optional<std::u16string>& extra,
                                          std::int64_t counter, std::string_view coding) {
    const Protection p{ProtocolLabels::SYNC, ProtocolLabels::LOCAL_FACTOR_IV, &secret, extra,
                       std::to_string(counter)};
    return *protect(false, data, secret, hmacAlgorithm, transformation, keyBits, coding, p);
}

// --- asymmetric keys, key agreement, signatures

AsymmetricKeyPair VornCryptoServices::generateAsymmetricKeyPair(const CryptoProfile& profile) {
    // A profile without an algorithm name becomes the empty string, matches neither branch and
    // ends in NoSuchAlgorithmException.
    const std::string algorithm = profile.getAsymetricKeyAlgorithm().value_or("");
    if (AsciiCase::equalsIgnoreCase(algorithm, "EC") || AsciiCase::equalsIgnoreCase(algorithm, "ECDSA")) {
        std::shared_ptr<EVP_PKEY> key = share(CryptoAdapter::generateEcKey(profile.getECGenParameterSpec().value_or("")));
        // Both halves share one OpenSSL key, so the publicKey member also carries the private
        // part. To pass on the public half alone, encode it, as generateEncodedAsymmetricKeyPair()
        // does.
        return AsymmetricKeyPair{AsymmetricKey(key), AsymmetricKey(key)};
    }
    if (AsciiCase::equalsIgnoreCase(algorithm, "RSA")) {
        KeyPairGeneratorSpi generator;
        generator.initialize(profile.getAsymetricKeySize());
        std::optional<AsymmetricKeyPair> pair = generator.generateKeyPair();
        if (!pair) {
            throw CryptoOperationException(std::string("RSA key pair not generated"));
        }
        return *pair;
    }
    throw NoSuchAlgorithmException("KeyPairGenerator " + algorithm + " not available");
}

VornEncodedKeyPair VornCryptoServices::generateEncodedAsymmetricKeyPair(const CryptoProfile& profile) {
    const AsymmetricKeyPair pair = generateAsymmetricKeyPair(profile);
    VornEncodedKeyPair encoded;
    Bytes privateKey = CryptoAdapter::encodePrivateKey(pair.privateKey.get());
    encoded.setEncodedPrivateKey(privateKey);
    // Has to come after the setter, as it clears the local buffer that held the encoded private
    // key.
    SecureBytes::wipe(privateKey);
    encoded.setEncodedPublicKey(CryptoAdapter::encodePublicKey(pair.publicKey.get()));
    return encoded;
}

// An absent encoding gives an empty AsymmetricKey rather than an error, so callers have to test
// the key before use. Bytes that are present but cannot be decoded are left to the adapter to
// report.
AsymmetricKey VornCryptoServices::decodePubKey(const OptBytes& encoded, std::string_view algorithm) {
    if (!encoded) {
        return AsymmetricKey();
    }
    return AsymmetricKey(share(CryptoAdapter::decodePublicKey(*encoded, algorithm)));
}

OptBytes VornCryptoServices::doAsymmetricMessageEncrypt(const OptBytes& data, const OptBytes& encodedPublicKey,
                                                       std::string_view keyAlgorithm,
                                                       std::string_view transformation) {
    if (!data) {
        return std::nullopt;
    }
    // Without a key, data passes through unchanged, but only if the transformation is also none or
    // empty. A real transformation without a key throws, so plaintext is not returned where
    // encryption was asked for.
    if (!encodedPublicKey) {
        if (isNoneName(std::string(transformation))) {
            return data;
        }
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTOGRAPHIC_ERROR));
    }
    const AsymmetricKey key = decodePubKey(encodedPublicKey, keyAlgorithm);
    return CryptoAdapter::rsaCipher(true, transformation, key.get(), *data);
}

OptBytes VornCryptoServices::doAsymmetricMessageDecrypt(const OptBytes& data, const OptBytes& encodedPrivateKey,
                                                       std::string_view keyAlgorithm,
                                                       std::string_view transformation) {
    if (!data) {
        return std::nullopt;
    }
    if (!encodedPrivateKey) {
        if (isNoneName(std::string(transformation))) {
            return data;
        }
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
    }
    EvpPkey key;
    // Turns a key that cannot be decoded into the same CRYPTO_ERR as a missing key. Other
    // exception types, and those from rsaCipher() below, pass through unchanged.
    try {
        key = CryptoAdapter::decodePrivateKey(*encodedPrivateKey, keyAlgorithm);
    } catch (const InvalidKeySpecException&) {
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
    }
    return CryptoAdapter::rsaCipher(false, transformation, key.get(), *data);
}

OptBytes VornCryptoServices::doAsymmetricMessageDecrypt(const OptBytes& data, const AsymmetricKey& key,
                                                       std::string_view transformation) {
    if (!data) {
        return std::nullopt;
    }
    // Same rule as the overload taking an encoded key, for callers that hold a decoded one: an
    // empty key lets data through only when no transformation is named.
    if (!key) {
        if (isNoneName(std::string(transformation))) {
            return data;
        }
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
    }
    return CryptoAdapter::rsaCipher(false, transformation, key.get(), *data);
}

void VornCryptoServices::forgetPrivateKey(const OptBytes& encoded) {
    if (encoded) {
        CryptoAdapter::forgetPrivateKey(*encoded);
    }
}

AsymmetricKey VornCryptoServices::generateDhKey() { return AsymmetricKey(share(dhGroupKey())); }

// First step of an agreement: makes a fresh EC key, puts its public half in publicKey for the peer
// and keeps the private half in keyAgreement. The caller must hold on to keyAgreement until the
// reply arrives and pass it to finishKeyAgreement(). Only the first part of the name is read here.
KeyAgreementStart VornCryptoServices::startKeyAgreement(const CryptoProfile& profile) {
    const std::vector<std::string> tokens = split(profile.getInitKeyAgreementAlgorithmName().value_or(""), "/");
    const std::string& agreement = token(tokens, 0);
    if (!AsciiCase::equalsIgnoreCase(agreement, "ECDH")) {
        unsupported();
    }
    std::shared_ptr<EVP_PKEY> key = share(CryptoAdapter::generateEcKey(profile.getECGenParameterSpec().value_or("")));
    KeyAgreementStart out;
    out.publicKey = CryptoAdapter::encodePublicKey(key.get());
    out.keyAgreement = std::make_shared<KeyAgreement>(agreement, AsymmetricKey(key));
    return out;
}

// Does the peer's side in one go: decodes the received key, makes an own key in the same group,
// derives the secret and returns it with the own public key. The own private key is freed on
// return, so the secret cannot be derived again later.
KeyAgreementReply VornCryptoServices::answerKeyAgreement(std::span<const std::uint8_t> peerPublicKey,
                                                                   const CryptoProfile& profile) {
    const std::vector<std::string> tokens = split(profile.getInitKeyAgreementAlgorithmName().value_or(""), "/");
    const std::string& agreement = token(tokens, 0);
    // Needed by the DH branch alone but read for both, so a name without a second part, such as
    // "ECDH", throws before any key is made.
    const std::string& secretName = token(tokens, 1);
    KeyAgreementReply out;
    if (AsciiCase::equalsIgnoreCase(agreement, "ECDH")) {
        EvpPkey peer = CryptoAdapter::decodePublicKey(peerPublicKey, "EC", false);
        // The own key is an EC key on the profile's curve, whatever the
        // identity's own key algorithm is; a profile without a curve (an RSA
        // identity, which may name none) takes the curve of the peer's key.
        const std::optional<std::string> curve = profile.getECGenParameterSpec();
        EvpPkey own = isNoneName(curve) ? sameGroupKey(peer.get()) : CryptoAdapter::generateEcKey(*curve);
        out.secret = CryptoAdapter::derive(own.get(), peer.get(), false);
        out.publicKey = CryptoAdapter::encodePublicKey(own.get());
        return out;
    }
    // Reached for any agreement name other than ECDH, not just for DH.
    EvpPkey peer = CryptoAdapter::decodePublicKey(peerPublicKey, "DH", false);
    EvpPkey own = dhGroupKey();
    // Padded to the modulus length; a TLS premaster secret drops leading zeros.
    out.secret = CryptoAdapter::derive(own.get(), peer.get(), secretName != "TlsPremasterSecret");
    out.publicKey = CryptoAdapter::encodePublicKey(own.get());
    return out;
}

// Last step on the side that called startKeyAgreement(): combines the private half kept in
// keyAgreement with the peer's public key. The second token is read only so that a name without
// one fails here as it does in answerKeyAgreement().
Bytes VornCryptoServices::finishKeyAgreement(std::span<const std::uint8_t> peerPublicKey,
                                                    const KeyAgreement& keyAgreement,
                                                    std::string_view keyAgreementName) {
    const std::vector<std::string> tokens = split(keyAgreementName, "/");
    const std::string& agreement = token(tokens, 0);
    (void)token(tokens, 1);
    if (!AsciiCase::equalsIgnoreCase(agreement, "ECDH")) {
        unsupported();
    }
    return keyAgreement.doFinal(peerPublicKey, false);
}

OptBytes VornCryptoServices::asymmetricSignMessage(std::span<const std::uint8_t> data, const OptBytes& privateKey,
                                                   std::string_view keyAlgorithm,
                                                   std::string_view signatureAlgorithm,
                                                   APTypeName verificationMethod, std::string_view curveName) {
    // No private key means no signature and no exception, so callers have to check the result.
    // Because this comes first, even an unknown verification method returns nullopt in that case.
    if (!privateKey) {
        return std::nullopt;
    }
    AsymmetricKey key;
    // The method decides how the key bytes are read. AP_4_UKP and AP_5_UKP2 take an encoded key
    // and use keyAlgorithm; AP_6_UKP3 takes a bare scalar and uses curveName. The argument not
    // needed is ignored.
    switch (verificationMethod) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            key = AsymmetricKey(share(CryptoAdapter::decodePrivateKey(*privateKey, keyAlgorithm)));
            break;
        case APTypeName::AP_6_UKP3:
            key = getPrivateKeyFromECBigIntAndCurve(BigInteger::fromByteArray(*privateKey), curveName);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    // Catches the empty key that getPrivateKeyFromECBigIntAndCurve() returns on failure; without
    // this check a null key would go to the signer.
    if (!key) {
        throw InvalidKeyException(std::string("no private key"));
    }
    return CryptoAdapter::sign(signatureAlgorithm, key.get(), data);
}

AsymmetricKey VornCryptoServices::getPrivateKeyFromECBigIntAndCurve(const BigInteger& scalar,
                                                                    std::string_view curveName) {
    // Outside the try, so an unknown curve name throws, while failures after this line are logged
    // and give an empty key. Callers have to handle both.
    const EcCurve curve = requireCurve(curveName);
    try {
        // Brings the scalar into the range 0 to n-1, where n is the order, so n + 5 becomes 5.
        // Zero is refused because its public point would be the point at infinity, which is no
        // usable key.
        const BigInteger d = scalar.mod(curve.order());
        if (d.isZero()) {
            throw InvalidKeySpecException(std::string("scalar is zero modulo the order"));
        }
        const Bytes point = curve.multiplyGenerator(d).getEncoded();
        return AsymmetricKey(share(ecKeyFromParts(curve, d.get(), point)));
    } catch (const std::exception& e) {
        Log::e(TAG, "EC private key not built", e);
        return AsymmetricKey();
    }
}

bool VornCryptoServices::isMessageAsymmetricSignatureEqual(const OptBytes& data, const OptBytes& signature,
                                                           const OptBytes& publicKey, std::string_view keyAlgorithm,
                                                           std::string_view signatureAlgorithm,
                                                           APTypeName verificationMethod,
                                                           std::string_view curveName) {
    // Missing input counts as a signature that does not match, and it is tested before the method,
    // so AP_UNKNOWN is refused only when all three values are present.
    if (!publicKey || !data || !signature) {
        return false;
    }
    AsymmetricKey key;
    switch (verificationMethod) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            key = decodePubKey(publicKey, keyAlgorithm);
            break;
        case APTypeName::AP_6_UKP3:
            // Expects a bare encoded point. An unknown curve or the point at infinity throws from
            // there, so callers must be ready for exceptions as well as false.
            key = getEcdsaPublicKeyFromBytes(*publicKey, curveName);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    if (!key) {
        return false;
    }
    return CryptoAdapter::verify(signatureAlgorithm, key.get(), *data, *signature);
}

AsymmetricKey VornCryptoServices::getEcdsaPublicKeyFromBytes(std::span<const std::uint8_t> point,
                                                             std::string_view curveName) {
    const EcCurve curve = requireCurve(curveName);
    // A server's key arrives at every exchange as the same point: its key is
    // built once.
    if (EvpPkey kept = CryptoAdapter::findPointKey(curve.name(), point)) {
        return AsymmetricKey(share(std::move(kept)));
    }
    const EcPoint p = curve.decodePoint(point);
    // The point at infinity can be a valid encoding but is no public key, so it is turned away
    // before a key is built.
    if (p.isInfinity()) {
        throw CryptoOperationException(std::string("point at infinity"));
    }
    EvpPkey key = ecKeyFromParts(curve, nullptr, p.getEncoded());
    // Must run before the key is moved into share() on the next line, after which key.get() would
    // be null.
    CryptoAdapter::keepPointKey(curve.name(), point, key.get());
    return AsymmetricKey(share(std::move(key)));
}

EcPoint VornCryptoServices::decodeECPoint(std::span<const std::uint8_t> point, std::string_view curveName) {
    return requireCurve(curveName).decodePoint(point);
}

// --- elliptic-curve Schnorr

std::optional<EcCurve> VornCryptoServices::getEcSpec(std::string_view curveName) {
    return EcCurve::byName(curveName);
}

const EVP_MD* VornCryptoServices::getDigest(std::string_view digestName) {
    return CryptoAdapter::digest(digestName);
}

BigInteger VornCryptoServices::genRandomInQ(const EcCurve& curve) {
    // Rejection sampling: uniform over [1, n-1], never 0, no modulo bias.
    const BigInteger& n = curve.order();
    const int bits = n.bitLength();
    const auto length = static_cast<std::size_t>((bits + 7) / 8);
    // Clears the bits of the top byte that lie above the order's length. For a 521-bit order the
    // length is 66 bytes, 7 bits are surplus and the mask is 0x01; for 256 bits it is 0xFF. Each
    // candidate then has better than an even chance of being below n, so the loop ends quickly.
    const auto topMask = static_cast<std::uint8_t>(0xFFU >> ((8 * length) - static_cast<std::size_t>(bits)));
    std::unique_ptr<SecureRandomSpi> random = newSecureRandom();
    SecureBytes buffer(length);
    for (;;) {
        random->engineNextBytes(buffer.mutableView());
        buffer.data()[0] &= topMask;
        BigInteger candidate = BigInteger::fromUnsigned(buffer.view());
        // Discards and draws again rather than reducing modulo n, which would make small values
        // more likely.
        if (!candidate.isZero() && candidate.compareTo(n) < 0) {
            return candidate;
        }
    }
}

SchnorrKeyPair VornCryptoServices::genKeyPair(std::string_view curveName) {
    const EcCurve curve = requireCurve(curveName);
    BigInteger sk = genRandomInQ(curve);
    EcPoint pk = curve.multiplyGenerator(sk);
    return SchnorrKeyPair{std::move(sk), std::move(pk)};
}

// Same arithmetic as genKeyPair(), but for a one-time value: r stays secret and t is the
// commitment r*G. An r used in two proofs with different challenges lets anyone solve the two
// equations for the private key, so each proof needs a fresh commitment.
SchnorrCommit VornCryptoServices::genVornCommit(std::string_view curveName) {
    const EcCurve curve = requireCurve(curveName);
    BigInteger r = genRandomInQ(curve);
    EcPoint t = curve.multiplyGenerator(r);
    return SchnorrCommit{std::move(r), std::move(t)};
}

// Rebuilds a commitment point from the two signature numbers and the provider's key, then
// multiplies it by the caller's r and hashes the result into a session key. In schnorrVornProof()
// s = r - e*x, so s*G + e*P is the prover's r*G when P = x*G. The point t is returned because
// schnorrSigVerify() needs it; the session key is made before that check, so it should not be
// relied on until the check has passed.
SchnorrKdf VornCryptoServices::schnorrSig_KDF(std::span<const std::uint8_t> eBytes,
                                              std::span<const std::uint8_t> sBytes, const BigInteger& r,
                                              std::span<const std::uint8_t> providerKey, std::string_view curveName,
                                              std::string_view digestName, std::int32_t keyBits) {
    const EcCurve curve = requireCurve(curveName);
    const EcPoint p = curve.decodePoint(providerKey);
    const BigInteger a = BigInteger::fromByteArray(eBytes);
    const BigInteger b = BigInteger::fromByteArray(sBytes);
    if (keyBits < 0) {
        throw IllegalArgumentException(std::to_string(keyBits / 8));
    }
    EcPoint t = curve.multiplyAdd(b, p, a);
    Bytes k = t.multiply(r).getEncoded();
    Bytes h = CryptoAdapter::digestOf(digestName, k);
    SecureBytes::wipe(k);
    // Starts zero-filled and takes at most as many bytes as the digest has. With 256 key bits and
    // SHA-256 the two lengths agree at 32; a longer digest is cut.
    Bytes sessionKey(static_cast<std::size_t>(keyBits / 8));
    std::copy_n(h.begin(), std::min(sessionKey.size(), h.size()), sessionKey.begin());
    SecureBytes::wipe(h);
    return SchnorrKdf{std::move(sessionKey), std::move(t)};
}

// Hashes message followed by the encoded t and compares with eBytes. The comparison includes the
// length, so eBytes must be the digest at full size; a number encoding that drops a leading zero
// byte or adds a sign byte would not match.
bool VornCryptoServices::schnorrSigVerify(const OptBytes& eBytes, const EcPoint& t,
                                          std::span<const std::uint8_t> message, std::string_view digestName) {
    const OptBytes h = CryptoAdapter::digestOf(digestName, message, t.getEncoded());
    return isMacEqual(eBytes, h);
}

SchnorrProof VornCryptoServices::schnorrVornProof(std::span<const std::uint8_t> message, const BigInteger& r,
                                                  std::span<const std::uint8_t> privateKey,
                                                  std::string_view curveName, std::string_view digestName) {
    const EcCurve curve = requireCurve(curveName);
    const BigInteger x = BigInteger::fromByteArray(privateKey);
    // Hashes message exactly as given, whereas schnorrSigVerify() adds the encoded commitment
    // point itself. For the two to agree, the caller has to append that point to message
    // beforehand.
    BigInteger e = BigInteger::fromByteArray(CryptoAdapter::digestOf(digestName, message));
    // With order 11, r = 3, e = 4 and x = 5, r - e*x is -17 and s is 5. Checking back, s + e*x is
    // 25, which is 3 modulo 11, the original r. The e returned is the digest number, not reduced
    // by the order.
    BigInteger s = r.subtract(e.multiply(x)).mod(curve.order());
    return SchnorrProof{std::move(e), std::move(s)};
}

// --- capability checks

bool VornCryptoServices::isHashSupported(const std::optional<std::string>& name) {
    // An absent, empty or "none" name is supported, since nothing has to be provided for it. The
    // checks below follow the same rule, so true does not prove that an algorithm was named.
    return isNoneName(name) || JceProviderControl::isEngineClassNameForHash(name);
}

bool VornCryptoServices::isACryptSupported(const std::optional<std::string>& algorithm, std::int32_t keySize,
                                           const std::optional<std::string>& curveName) {
    if (isNoneName(algorithm)) {
        return true;
    }
    // A curve name of "none" or an empty one is passed on as absent, so the provider lookup does
    // not search for a curve of that name.
    return JceProviderControl::isEngineClassNameForKeyPair(algorithm, keySize,
                                                           isNoneName(curveName) ? std::nullopt : curveName);
}

bool VornCryptoServices::isSCryptSupported(const std::optional<std::string>& transformation,
                                           std::int32_t keyLength) {
    // Asks for the cipher together with a key length, while isUKPCryptSupported() asks for the
    // transformation alone.
    return isNoneName(transformation) || JceProviderControl::isEngineClassNameForCipher(transformation, keyLength);
}

bool VornCryptoServices::isUKPCryptSupported(const std::optional<std::string>& transformation) {
    return isNoneName(transformation) || JceProviderControl::isEngineClassNameForCipher(transformation);
}

bool VornCryptoServices::isHmacSupported(const std::optional<std::string>& name) {
    return isNoneName(name) || JceProviderControl::isEngineClassNameForHMac(name);
}

bool VornCryptoServices::isKeyAgreementSupported(const std::optional<std::string>& name) {
    return isNoneName(name) || JceProviderControl::isEngineClassNameForKeyAgreement(name);
}

bool VornCryptoServices::isSignatureSupported(const std::optional<std::string>& name) {
    return isNoneName(name) || JceProviderControl::isEngineClassNameForSignature(name);
}

}  // namespace vorn
