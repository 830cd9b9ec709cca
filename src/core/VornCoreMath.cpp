/*
 * Turns a security profile into calls on VornCryptoServices, and holds the small decisions around
 * them: negotiated limits, identifier validity, version checks and extension object lookup. Most
 * cryptographic methods unpack algorithm names from the profile, settle absent input themselves
 * and leave the computation to the service. A first exchange goes through the init methods, later
 * messages through the session methods, both over the same cipher and signature helpers. Limits
 * are first merged, then turned into absolute times, and the validity checks compare those with
 * the clock. The installed sleeper is the state shared here, used by the delay methods.
 */
#include "core/VornCoreMath.h"

#include <algorithm>
#include <array>

#include "core/protocol/VornCoreAuthMethodRules.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreSystemIO.h"
#include "core/VornCoreConstants.h"
#include "core/records/VornCoreVornId.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/text/Base64.h"
#include "foundation/util/CoreUtils.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/crypto/CryptoCodes.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"
#include "vocabulary/protocol/LCParamName.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"
#include "platform/run/ThreadSleeper.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

// Replaceable time source for the delay methods. While nothing is installed, sleepFor falls back
// to a ThreadSleeper, so an installed one can take over the waiting without any change to the
// callers.
Installed<Sleeper> VornCoreMath::sleeper;

namespace {

// The crypto services take plain strings, so an absent algorithm name reaches them as empty text.
// From there on absent and empty can no longer be told apart.
std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

// Widens one character at a time and keeps an absent value apart from an empty one: no value stays
// no value, an empty one becomes an empty string.
std::optional<std::u16string> toU16(const OptChars& chars) {
    if (!chars) {
        return std::nullopt;
    }
    return std::u16string(chars->begin(), chars->end());
}

void sleepFor(std::int64_t millis) {
    // The installed sleeper is fetched once and held in a local, so the test and the call below
    // use the same object.
    auto installed = VornCoreMath::sleeper.get();
    if (installed) {
        installed->sleepMillis(millis);
    } else {
        ThreadSleeper().sleepMillis(millis);
    }
}


// now + seconds * 1000, saturating: past the largest time it is unlimited,
// below the smallest it stays the smallest (long expired).
std::int64_t absoluteTime(std::int64_t now, std::int64_t seconds) {
    std::int64_t millis = 0;
    std::int64_t result = 0;
    // Both steps are checked because either can leave the 64-bit range. On overflow the sign of
    // seconds tells the direction: a positive span becomes unlimited, any other becomes the
    // smallest time, which isUidValid reads as expired. In range, now = 1000000 and seconds = 3600
    // give 4600000.
    if (__builtin_mul_overflow(seconds, std::int64_t{1000}, &millis) || __builtin_add_overflow(now, millis, &result)) {
        return seconds > 0 ? VornCoreMath::UNLIMITED_TIME : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

// A limited count plus one stays limited: it stops one below the sentinel.
std::int32_t countPlusOne(std::int32_t count) {
    return count >= VornCoreMath::UNLIMITED_COUNT - 1 ? VornCoreMath::UNLIMITED_COUNT - 1 : count + 1;
}

// Merges two warning margins in which the sentinel means "no limit". The sentinel must not enter
// std::max, where it could win over a real limit. With server 600 and local unlimited the result
// is 600; when both are unlimited, the first test returns local, which is the sentinel itself.
template <class T>
T largerOfLimited(T server, T local, T unlimited) {
    if (server == unlimited) {
        return local;
    }
    if (local == unlimited) {
        return server;
    }
    return std::max(server, local);
}

// An absent version is accepted, while a given one must match a table entry, ignoring case. The
// search starts at index 1, so entry 0 of the table never makes a version valid.
bool versionIn(const std::optional<std::string>& version, const std::array<std::string_view, 13>& table) {
    if (!version) {
        return true;
    }
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (AsciiCase::equalsIgnoreCase(table[i], *version)) {
            return true;
        }
    }
    return false;
}

// A cipher name of "none" (any case) or an empty one asks for no protection.
bool namesNoProtection(std::string_view transformation) {
    return transformation.empty() ||
           AsciiCase::equalsIgnoreCase(transformation, *CryptoCodes(CryptoCodes::CC_NONE).getValue());
}

// Tests one single word. Compound names have to be split first, as isKnownCryptoName does.
bool isKnownWord(std::string_view word) {
    return CryptoCodes::create(std::optional<std::string_view>(word)) != CryptoCodes::CC_UNKNOWN;
}

// Each character of delimiters separates on its own; the string is not searched for as a whole.
// The returned views point into textValue, so the text must outlive them.
std::vector<std::string_view> tokens(std::string_view textValue, std::string_view delimiters) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Runs one position past the end so that the last token is closed by the same branch as the
    // others. The end test comes first in the condition below, which keeps textValue[i] in range.
    for (std::size_t i = 0; i <= textValue.size(); ++i) {
        if (i == textValue.size() || delimiters.find(textValue[i]) != std::string_view::npos) {
            // Adjacent delimiters leave start equal to i, and no empty token is stored. With the
            // four delimiters of "with", "SHA256withRSA" gives just "SHA256" and "RSA".
            if (i > start) {
                out.push_back(textValue.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return out;
}

// The label separates the keys drawn from one secret: the same secret under another label gives an
// unrelated key. Changing a label, the HMAC or the coding therefore makes earlier derived values
// unreachable.
Bytes derive(const OptBytes& secret, std::string_view label, const std::optional<std::string>& hmac,
             const std::optional<std::string>& coding) {
    return VornCryptoServices::hmacSecondaryKey(secret, label, text(hmac), text(coding));
}

// The longest prefix of the HMAC whose length is a multiple of keyBits / 8.
Bytes shortened(Bytes s, std::int32_t keyBits) {
    // A key length of zero or less means no shortening: the whole HMAC is returned.
    if (keyBits <= 0) {
        return s;
    }
    const auto n = static_cast<std::size_t>(keyBits / 8);
    // Lengths from 1 to 7 bits divide down to zero bytes, and the modulo below would then divide
    // by zero, so they are refused here.
    if (n == 0) {
        throw IllegalArgumentException(std::string("key length below 8 bits: ") + std::to_string(keyBits));
    }
    // Example: a 64-byte HMAC with 192 key bits gives n = 24 and r = 16, so 48 bytes stay. The
    // result can be longer than one key; it is a whole number of key lengths.
    const std::size_t r = s.size() % n;
    if (r != 0) {
        // The tail is wiped before the resize, because shrinking a vector leaves the dropped bytes
        // in its buffer, where they can no longer be reached through the vector.
        SecureBytes::wipe(std::span<std::uint8_t>(s).subspan(s.size() - r));
        s.resize(s.size() - r);
    }
    return s;
}

}  // namespace

// Gate for the methods that have rules behind them. getAuthMethod and getFinalSecurityParameters
// ask it before they call VornCoreAuthMethodRules, so a new method has to be added here as well as
// to the switches on APTypeName further down.
bool VornCoreMath::isSupportedMethod(APTypeName method) {
    switch (method) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
        case APTypeName::AP_6_UKP3:
            return true;
        case APTypeName::AP_UNKNOWN:
            return false;
    }
    return false;
}

// ---------------------------------------------------------------- identifiers

Bytes VornCoreMath::getNewUidP(const VornCoreSecurityProfile& profile, VornCoreMemory& memory) {
    // Half of an identifier: the other half comes from the server, and getFullUid joins the two. A
    // profile length of 16 asks for 8 random bytes here.
    const std::int32_t n = profile.getIdentificatorLength() / 2;
    for (int attempt = 1;; ++attempt) {
        // Bounds the search. After 1000 candidates that the memory already knows, the method
        // raises the unsupported-feature error instead of looping on.
        if (attempt > 1000) {
            unsupported();
        }
        Bytes candidate = VornCryptoServices::generateRandom(n);
        if (memory.isUidVornUnique(candidate)) {
            return candidate;
        }
    }
}

Bytes VornCoreMath::getNewRs(const VornCoreSecurityProfile& profile) {
    return VornCryptoServices::generateRandom(profile.getRandomStringLength());
}

VornEncodedKeyPair VornCoreMath::getNewEncryptedKeyPair(const VornCoreSecurityProfile& profile) {
    return VornCryptoServices::generateEncodedAsymmetricKeyPair(profile);
}

// Returns a random offset from 0 to 128, taken from the magnitude of one signed byte.
std::int32_t VornCoreMath::geKeyIdOffset() {
    const Bytes b = VornCryptoServices::generateRandom(1);
    // The byte is widened to 32 bits before the sign is dropped, so 0x80 is read as -128 and gives
    // 128, a value that an int8_t could not hold. 0xFF gives 1 and 0x7F gives 127.
    const auto signedValue = static_cast<std::int32_t>(static_cast<std::int8_t>(b.at(0)));
    return signedValue < 0 ? -signedValue : signedValue;
}

// ---------------------------------------------------------------- asymmetric

OptBytes VornCoreMath::doUkpEncryptMessage(const OptBytes& message, const OptBytes& publicKey,
                                           const VornCoreSecurityProfile& p) {
    // An absent message is passed through as absent, so optional protocol fields need no test at
    // the call site. The decrypting counterpart does the same.
    if (!message) {
        return std::nullopt;
    }
    return VornCryptoServices::doAsymmetricMessageEncrypt(message, publicKey, text(p.getAsymetricKeyAlgorithm()),
                                                         text(p.getCipherTransformation()));
}

OptBytes VornCoreMath::doUkpDecryptMessage(const OptBytes& message, const OptBytes& privateKey,
                                           const VornCoreSecurityProfile& p) {
    if (!message) {
        return std::nullopt;
    }
    return VornCryptoServices::doAsymmetricMessageDecrypt(message, privateKey, text(p.getAsymetricKeyAlgorithm()),
                                                         text(p.getCipherTransformation()));
}

OptBytes VornCoreMath::doUkpSign(const Bytes& message, const OptBytes& privateKey, const VornCoreSecurityProfile& p) {
    // Without a private key there is no signature and no error, so the caller has to check the
    // result before sending it.
    if (!privateKey) {
        return std::nullopt;
    }
    return VornCryptoServices::asymmetricSignMessage(message, privateKey, text(p.getAsymetricKeyAlgorithm()),
                                                     text(p.getSignatureAlgorithm()),
                                                     p.getVerificationMethod().value_or(APTypeName::AP_UNKNOWN),
                                                     text(p.getECGenParameterSpec()));
}

// Uses the same profile fields as doUkpSign, so signer and verifier need profiles that agree on
// key algorithm, signature algorithm, method and curve.
bool VornCoreMath::doUkpVerify(const OptBytes& message, const OptBytes& signature, const OptBytes& publicKey,
                               const VornCoreSecurityProfile& p) {
    // A missing key, message or signature counts as a failed verification, not as an error.
    if (!publicKey || !message || !signature) {
        return false;
    }
    return VornCryptoServices::isMessageAsymmetricSignatureEqual(
        message, signature, publicKey, text(p.getAsymetricKeyAlgorithm()), text(p.getSignatureAlgorithm()),
        p.getVerificationMethod().value_or(APTypeName::AP_UNKNOWN), text(p.getECGenParameterSpec()));
}

// ---------------------------------------------------------------- key agreement

bool VornCoreMath::isKeyAgreement(const VornCoreSecurityProfile& profile) {
    // The name is kept in a local because the view taken below points into it.
    const auto name = profile.getInitKeyAgreementAlgorithmName();
    if (!name) {
        return false;
    }
    // Just the part before the slash names the agreement; the part after it is the cipher that
    // initTransformation picks out. Without a slash, find returns npos and the whole name is
    // compared.
    const std::string_view algorithm = std::string_view(*name).substr(0, name->find('/'));
    return AsciiCase::equalsIgnoreCase(algorithm, *CryptoCodes(CryptoCodes::CC_KA_DH).getValue()) ||
           AsciiCase::equalsIgnoreCase(algorithm, *CryptoCodes(CryptoCodes::CC_KA_ECDH).getValue());
}

// First of three steps: one side starts, the peer replies through answerKeyAgreement, and the
// starter completes with finishKeyAgreement. The key agreement object returned here has to be kept
// until that last step, while the public key is the part to send.
VornCoreKeyAgreementStart VornCoreMath::startKeyAgreement(const VornCoreSecurityProfile& profile) {
    auto out = VornCryptoServices::startKeyAgreement(profile);
    VornCoreKeyAgreementStart result;
    result.setPubKey(std::move(out.publicKey));
    result.setKeyAgreement(std::move(out.keyAgreement));
    return result;
}

VornCoreKeyAgreementReply VornCoreMath::answerKeyAgreement(const Bytes& peerPublicKey,
                                                           const VornCoreSecurityProfile& profile) {
    auto out = VornCryptoServices::answerKeyAgreement(peerPublicKey, profile);
    VornCoreKeyAgreementReply result;
    result.setPubKey(std::move(out.publicKey));
    // The secret is handed over before the local one is wiped. Swapping these two lines would put
    // wiped bytes into the reply.
    result.setSecretKey(out.secret);
    SecureBytes::wipe(out.secret);
    return result;
}

// Last step, on the side that called startKeyAgreement: it takes the object kept from there and
// the public key of the peer's reply. The peer already holds its secret from answerKeyAgreement,
// so both sides need the same agreement name in their profiles.
Bytes VornCoreMath::finishKeyAgreement(const Bytes& peerPublicKey, const KeyAgreement& keyAgreement,
                                              const VornCoreSecurityProfile& profile) {
    return VornCryptoServices::finishKeyAgreement(peerPublicKey, keyAgreement,
                                                         text(profile.getInitKeyAgreementAlgorithmName()));
}

// ---------------------------------------------------------------- first exchange and session

namespace {
// Chooses the cipher of the first exchange. AP_5_UKP2 and AP_6_UKP3 already use the session
// cipher, while AP_4_UKP takes the text behind the slash of the key agreement name.
std::string initTransformation(const VornCoreSecurityProfile& p) {
    switch (p.getMethodIndex()) {
        case APTypeName::AP_5_UKP2:
        case APTypeName::AP_6_UKP3:
            return text(p.getSessionCipherTransformationName());
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_UNKNOWN:
            break;
    }
    const std::string name = text(p.getInitKeyAgreementAlgorithmName());
    const auto slash = name.find('/');
    // A name without a slash is returned whole. Otherwise everything after the first slash is the
    // transformation, including any further slashes in it.
    return slash == std::string::npos ? name : name.substr(slash + 1);
}
}  // namespace

namespace {
// Lets encryption and decryption share one helper, so that both read the same profile fields and
// cannot drift apart.
enum class Direction { Encrypt, Decrypt };

// The session cipher under the profile's HMAC, key length and coding.
OptBytes sessionCipher(Direction direction, const OptBytes& message, const OptBytes& secret,
                       const VornCoreSecurityProfile& p, std::string_view transformation, std::int32_t counter) {
    const std::string hmac = text(p.getHmacAlgorithmName());
    const std::string coding = text(p.getSignatureCodingName());
    if (direction == Direction::Encrypt) {
        return VornCryptoServices::doUkpSessionEncryptMessage(message, secret, hmac, transformation,
                                                              p.getSymetricKeyLength(), counter, coding);
    }
    return VornCryptoServices::doUkpSessionDecryptMessage(message, secret, hmac, transformation,
                                                          p.getSymetricKeyLength(), counter, coding);
}

// Shared by the first exchange and the session, so a signature differs between the two through its
// secret and message, not through its algorithm.
Bytes sessionSignature(const Bytes& message, const OptBytes& secret, const VornCoreSecurityProfile& p) {
    return VornCryptoServices::doUkpSessionSignature(message, secret, text(p.getHmacAlgorithmName()),
                                                     text(p.getSignatureCodingName()));
}
}  // namespace

OptBytes VornCoreMath::doInitEncryptMessage(const OptBytes& message, const OptBytes& secret,
                                            const VornCoreSecurityProfile& p) {
    // Without a key agreement there is no shared secret yet, so the message goes out unchanged.
    // doInitDecryptMessage tests the same condition, and both have to stay alike or one side would
    // try to open plain bytes.
    if (!message || !isKeyAgreement(p)) {
        return message;
    }
    // The first exchange has no message count of its own, so the counter is fixed at 0 on both the
    // encrypting and the decrypting side.
    return sessionCipher(Direction::Encrypt, message, secret, p, initTransformation(p), 0);
}

OptBytes VornCoreMath::doInitDecryptMessage(const OptBytes& message, const OptBytes& secret,
                                            const VornCoreSecurityProfile& p) {
    if (!message || !isKeyAgreement(p)) {
        return message;
    }
    return sessionCipher(Direction::Decrypt, message, secret, p, initTransformation(p), 0);
}

OptBytes VornCoreMath::doInitUkpSign(const OptBytes& message, const OptBytes& secret,
                                     const VornCoreSecurityProfile& p) {
    if (!message) {
        return std::nullopt;
    }
    // With a key agreement the value is an HMAC under the agreed secret. Without one it is a plain
    // digest, which ignores the secret and shows that the bytes match but not who sent them.
    if (isKeyAgreement(p)) {
        return sessionSignature(*message, secret, p);
    }
    return VornCryptoServices::doDigest(message, text(p.getHashAlgorithm()));
}

bool VornCoreMath::doInitUkpVerify(const OptBytes& message, const OptBytes& received, const OptBytes& secret,
                                   const VornCoreSecurityProfile& p) {
    if (!message || !received) {
        return false;
    }
    // Recomputes the value through doInitUkpSign instead of repeating its choice between HMAC and
    // digest, so a change there applies to verification too.
    return VornCryptoServices::isMacEqual(doInitUkpSign(message, secret, p), received);
}

// Unlike the first exchange, a session message has no plain path: any message that is present goes
// to the cipher. The counter is supplied by the caller, since nothing here keeps count.
OptBytes VornCoreMath::doSessionUkpEncryptMessage(const OptBytes& message, const OptBytes& sessionSecret,
                                                  const VornCoreSecurityProfile& p, std::int32_t counter) {
    if (!message) {
        return std::nullopt;
    }
    return sessionCipher(Direction::Encrypt, message, sessionSecret, p,
                         text(p.getSessionCipherTransformationName()), counter);
}

OptBytes VornCoreMath::doSessionUkpDecryptMessage(const OptBytes& message, const OptBytes& sessionSecret,
                                                  const VornCoreSecurityProfile& p, std::int32_t counter) {
    if (!message) {
        return std::nullopt;
    }
    return sessionCipher(Direction::Decrypt, message, sessionSecret, p,
                         text(p.getSessionCipherTransformationName()), counter);
}

OptBytes VornCoreMath::doSessionUkpSign(const OptBytes& message, const OptBytes& sessionSecret,
                                        const VornCoreSecurityProfile& p) {
    if (!message) {
        return std::nullopt;
    }
    return sessionSignature(*message, sessionSecret, p);
}

bool VornCoreMath::doSessionUkpVerify(const OptBytes& message, const OptBytes& received,
                                      const OptBytes& sessionSecret, const VornCoreSecurityProfile& p) {
    // Has to come before the comparison: doSessionUkpSign returns no value for an absent message,
    // and a missing value must not take part in a match.
    if (!message || !received) {
        return false;
    }
    return VornCryptoServices::isMacEqual(doSessionUkpSign(message, sessionSecret, p), received);
}

// ---------------------------------------------------------------- derived secrets

Bytes VornCoreMath::doUkpAuthKey(const OptBytes& secret, const VornCoreSecurityProfile& p) {
    // A missing secret is an error here, not an absent result, because the return type has no way
    // to say that there is no key.
    if (!secret) {
        unsupported();
    }
    Bytes hmac = derive(secret, ProtocolLabels::AUTH_KEY, p.getHmacAlgorithmName(), p.getSignatureCodingName());
    // Fits the HMAC to the profile's key length: a longer HMAC is cut, a shorter one is filled
    // with zero bytes. The full HMAC is then wiped, as the returned key is a separate copy.
    Bytes key = copyOf(hmac, p.getAuthKeyLength());
    SecureBytes::wipe(hmac);
    return key;
}

// Returns the HMAC in full length, unlike doUkpAuthKey, which fits it to a configured size.
Bytes VornCoreMath::doUkpAnticopyKey(const OptBytes& secret, const VornCoreSecurityProfile& p) {
    if (!secret) {
        unsupported();
    }
    return derive(secret, ProtocolLabels::ANTI_COPY, p.getHmacAlgorithmName(), p.getSignatureCodingName());
}

Bytes VornCoreMath::doUkpAnticopyKey(const OptBytes& secret, const VornCoreSecurityProfile& p, std::int32_t index) {
    if (!secret) {
        unsupported();
    }
    // The index becomes part of the label in decimal, so index 3 appends "3". Each index gets a
    // key of its own, different from the key of the overload without an index.
    const std::string label = std::string(ProtocolLabels::ANTI_COPY) + std::to_string(index);
    return derive(secret, label, p.getHmacAlgorithmName(), p.getSignatureCodingName());
}

// Shares its input secret with getLinkSecondarySecret and differs from it by label, so the room id
// can be used without giving away the link's derived secret.
Bytes VornCoreMath::getMeetingRoomId(const OptBytes& linkSecret, std::string_view hmac, std::string_view coding) {
    return VornCryptoServices::hmacSecondaryKey(linkSecret, ProtocolLabels::MEETING_ROOM, hmac, coding);
}

Bytes VornCoreMath::getLinkSecondarySecret(const OptBytes& linkSecret, std::string_view hmac,
                                           std::string_view coding) {
    return VornCryptoServices::hmacSecondaryKey(linkSecret, ProtocolLabels::LOCAL_LINK, hmac, coding);
}

// The key length is in bits and goes through shortened: zero or less keeps the whole HMAC, and 1
// to 7 raises an IllegalArgumentException. doReplicaInitSecret follows the same rule under its own
// label.
Bytes VornCoreMath::doLfInitSecret(const OptBytes& secret, std::string_view hmac, std::string_view coding,
                                   std::int32_t keyBits) {
    return shortened(VornCryptoServices::hmacSecondaryKey(secret, ProtocolLabels::LOCAL_FACTOR, hmac, coding),
                     keyBits);
}

Bytes VornCoreMath::doReplicaInitSecret(const OptBytes& secret, std::string_view hmac, std::string_view coding,
                                        std::int32_t keyBits) {
    return shortened(VornCryptoServices::hmacSecondaryKey(secret, ProtocolLabels::REPLICA, hmac, coding), keyBits);
}

// Takes the HMAC and coding from the extension object's off-line settings, not from the identity's
// security profile, so the two can be configured apart.
Bytes VornCoreMath::doOffLineInitSecret(const OptBytes& secret, const VornCoreExtObjectProfile& extProfile) {
    return derive(secret, ProtocolLabels::OFF_LINE, extProfile.getOffLineReferenceHmacAlgorithmName(),
                  extProfile.getOffLineReferenceCodingName());
}

// ---------------------------------------------------------------- local protection

OptBytes VornCoreMath::getLocalEncryptMessage(const OptBytes& message, const OptBytes& secret,
                                              std::string_view hmac, std::string_view transformation,
                                              std::int32_t keyBits, std::string_view coding,
                                              const OptBytes& ivSecret) {
    // This test comes before the one for the key, so an absent message gives an absent result even
    // when there is no key and the cipher would require one.
    if (!message) {
        return std::nullopt;
    }
    if (!secret) {
        // Without a key the data would be stored in clear: only a cipher named "none" allows that.
        if (namesNoProtection(transformation)) {
            return message;
        }
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTOGRAPHIC_ERROR));
    }
    return VornCryptoServices::doLocalEncrypt(message, secret, hmac, transformation, keyBits, coding, ivSecret);
}

OptBytes VornCoreMath::getLocalDecryptMessage(const OptBytes& message, const OptBytes& secret,
                                              std::string_view hmac, std::string_view transformation,
                                              std::int32_t keyBits, std::string_view coding,
                                              const OptBytes& ivSecret) {
    if (!message) {
        return std::nullopt;
    }
    if (!secret) {
        // Without a key stored bytes cannot be opened: only a cipher named "none" reads them as they are.
        if (namesNoProtection(transformation)) {
            return message;
        }
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
    }
    // Everything after the message has to be what getLocalEncryptMessage was given, including the
    // IV secret, since nothing here records the settings used for storing.
    return VornCryptoServices::doLocalDecrypt(message, secret, hmac, transformation, keyBits, coding, ivSecret);
}

// Nothing is decrypted here: the result is random bytes of the wanted length, new at each call.
Bytes VornCoreMath::getSpareLocalDecryptMessage(std::int32_t length) {
    return VornCryptoServices::generateRandom(length);
}

// The optional text is converted with toU16, so an absent extra stays distinct from an empty one
// on its way to the service. doLfSyncDecrypt converts it in the same way, which keeps both sides
// alike.
OptBytes VornCoreMath::doLfSyncEncrypt(const OptBytes& message, const OptBytes& secret, std::string_view hmac,
                                       std::string_view transformation, std::int32_t keyBits, const OptChars& extra,
                                       std::int64_t counter, std::string_view coding) {
    if (!message) {
        return std::nullopt;
    }
    return VornCryptoServices::doLfSyncEncrypt(message, secret, hmac, transformation, keyBits, toU16(extra), counter,
                                               coding);
}

OptBytes VornCoreMath::doLfSyncDecrypt(const OptBytes& message, const OptBytes& secret, std::string_view hmac,
                                       std::string_view transformation, std::int32_t keyBits, const OptChars& extra,
                                       std::int64_t counter, std::string_view coding) {
    if (!message) {
        return std::nullopt;
    }
    return VornCryptoServices::doLfSyncDecrypt(message, secret, hmac, transformation, keyBits, toU16(extra), counter,
                                               coding);
}

std::optional<std::string> VornCoreMath::getLocalLinkSecretText(
    const std::vector<LocalParameterType>* localParameters) {
    // No parameter list at all is a normal case and gives no value. A list that lacks the entry is
    // treated as an error at the end of the method.
    if (localParameters == nullptr) {
        return std::nullopt;
    }
    const std::string_view wanted = *LCParamName(LCParamName::LC_LOCAL_LINK_SECRET).getValue();
    for (const auto& parameter : *localParameters) {
        // Unnamed parameters are skipped before the name is read. The first match wins, so a later
        // duplicate is ignored, and its value is returned even if it is absent.
        if (parameter.getParameterName() && AsciiCase::equalsIgnoreCase(*parameter.getParameterName(), wanted)) {
            return parameter.getParameterValue();
        }
    }
    unsupported();
}

// ---------------------------------------------------------------- digests and bytes

OptBytes VornCoreMath::getHash(const OptBytes& data, std::string_view hashAlgorithm) {
    if (!data) {
        return std::nullopt;
    }
    return VornCryptoServices::doDigest(data, hashAlgorithm);
}

// Same computation as getHash under a name of its own. getLocalFactorSecret is a further one, so a
// change to getHash alters the results of both.
OptBytes VornCoreMath::getValueK(const OptBytes& data, std::string_view hashAlgorithm) {
    return getHash(data, hashAlgorithm);
}

OptBytes VornCoreMath::getLocalFactorSecret(const OptBytes& data, std::string_view hashAlgorithm) {
    return getHash(data, hashAlgorithm);
}

Bytes VornCoreMath::createLocalFactorHash(const Bytes& data, const VornCoreLocalSecurityProfile& localProfile) {
    // A new salt is drawn at each call, so two calls on the same data are not expected to give
    // equal values. A stored hash cannot be checked by calling this method again and comparing.
    const Bytes salt = VornCryptoServices::generateRandom(localProfile.getLocalFactorHashMethodRandomLength());
    return VornCryptoServices::newFileDigest(text(localProfile.getLocalFactorHashMethod()), data, salt);
}

Bytes VornCoreMath::copyOf(const Bytes& source, std::int32_t length) {
    // Checked before the cast below, which would turn a negative length into a huge size.
    if (length < 0) {
        throw IllegalArgumentException(std::to_string(length));
    }
    // The buffer starts as zeros, and just the shared part is copied over them. A 32-byte source
    // with length 16 keeps its first 16 bytes; a 20-byte source with length 32 ends in 12 zero
    // bytes.
    Bytes out(static_cast<std::size_t>(length), 0);
    std::copy_n(source.begin(), std::min(source.size(), out.size()), out.begin());
    return out;
}

// Joins the parts in argument order and skips absent ones. No lengths or separators are written,
// so whoever takes the result apart has to know the sizes of the parts.
Bytes VornCoreMath::concatOf(const OptBytes& first, const OptBytes& second, const OptBytes& third) {
    Bytes out;
    for (const auto* part : {&first, &second, &third}) {
        if (*part) {
            out.insert(out.end(), (*part)->begin(), (*part)->end());
        }
    }
    return out;
}

bool VornCoreMath::isHashEqual(const OptBytes& first, const OptBytes& second) {
    // Two absent hashes are not equal here, so a missing value cannot pass as a match. areEqual
    // differs on this point: it is a plain comparison in which two absent values are equal.
    if (!first || !second || first->size() != second->size()) {
        return false;
    }
    return VornCryptoServices::isMacEqual(first, second);
}

bool VornCoreMath::areEqual(const OptBytes& first, const OptBytes& second) { return first == second; }

// ---------------------------------------------------------------- security parameters

bool VornCoreMath::isKnownCryptoName(const std::optional<std::string>& name) {
    if (!name || name->empty()) {
        return true;
    }
    std::vector<std::string_view> words;
    // The slash is tested first, so a name with both forms is split at its slashes and each part
    // must then be a known word as it stands.
    if (name->find('/') != std::string::npos) {
        words = tokens(*name, "/");
    } else if (name->find("with") != std::string::npos) {
        words = tokens(*name, "with");
    } else {
        return isKnownWord(*name);
    }
    return std::all_of(words.begin(), words.end(), isKnownWord);
}

// Decides whether a server's profile can be used at all: every algorithm name has to be known, the
// method supported and the method's own rules met. Each failure gives AP_UNKNOWN, so a caller has
// one value to test and does not learn the reason.
APTypeName VornCoreMath::getAuthMethod(const VornCoreSecurityProfile* server) {
    if (server == nullptr) {
        return APTypeName::AP_UNKNOWN;
    }
    for (const auto& name : {server->getAsymetricKeyAlgorithm(), server->getCipherTransformation(),
                             server->getHashAlgorithm(), server->getHmacAlgorithmName(),
                             server->getInitKeyAgreementAlgorithmName(), server->getSessionCipherTransformationName(),
                             server->getSignatureAlgorithm()}) {
        if (!isKnownCryptoName(name)) {
            return APTypeName::AP_UNKNOWN;
        }
    }
    const APTypeName method = server->getVerificationMethod().value_or(APTypeName::AP_UNKNOWN);
    // The order matters: the rules object is asked only after isSupportedMethod has accepted the
    // method.
    if (isSupportedMethod(method) && VornCoreAuthMethodRules::get()->verifySecurityProfile(*server)) {
        return method;
    }
    return APTypeName::AP_UNKNOWN;
}

// Builds a profile from the installation's own limits for one method. Times stay relative here, in
// the form that getAbsoluteTimeSecurityParameters expects. An unknown method raises the
// unsupported-feature error, and the half-filled profile is dropped.
std::shared_ptr<VornCoreSecurityProfile> VornCoreMath::getSecurityParametersLocalControl(
    const VornCoreLocalSecurityProfile& local, APTypeName method) {
    auto p = std::make_shared<VornCoreSecurityProfile>();
    p->setValidityTime(local.getValidityTimeId());
    p->setOrangeTime(local.getOrangeTimeId());
    p->setValidityCount(local.getValidityCountId());
    p->setOrangeCount(local.getOrangeCountId());
    p->setVerificationMethod(method);
    switch (method) {
        // This method alone takes an asymmetric key size from the local limits; the two other
        // methods set just the random string and symmetric key lengths.
        case APTypeName::AP_4_UKP:
            p->setAsymetricKeySize(local.getAsymetricKeyLenght());
            p->setRandomStringLength(local.getRandomStringLenght());
            p->setSymetricKeyLength(local.getSymetricKeyLength());
            break;
        case APTypeName::AP_5_UKP2:
        case APTypeName::AP_6_UKP3:
            p->setRandomStringLength(local.getRandomStringLenght());
            p->setSymetricKeyLength(local.getSymetricKeyLength());
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    p->setMethodIndex(method);
    return p;
}

// Merges the server's profile with the local limits, where local may be null. The stricter side
// wins: the longer authentication key, the shorter validity and the earlier warning.
std::shared_ptr<VornCoreSecurityProfile> VornCoreMath::getFinalSecurityParameters(
    APTypeName method, const VornCoreSecurityProfile& server, const VornCoreSecurityProfile* local) {
    auto p = std::make_shared<VornCoreSecurityProfile>();
    p->setMethodIndex(method);
    p->setIdentificatorLength(server.getIdentificatorLength());
    p->setVerificationMethod(method);
    p->setAuthKeyLength(local ? std::max(local->getAuthKeyLength(), server.getAuthKeyLength())
                              : server.getAuthKeyLength());
    // A length of zero or less is not copied, so the new profile keeps its own default for this
    // field.
    if (server.getAnticopyVectorLength() > 0) {
        p->setAnticopyVectorLength(server.getAnticopyVectorLength());
    }
    if (local == nullptr) {
        p->setValidityTime(server.getValidityTime());
        p->setOrangeTime(server.getOrangeTime());
        // The sentinel is tested before one is added, since countPlusOne would turn unlimited into
        // a large but limited count. The warning count below is taken over without the extra one.
        p->setValidityCount(server.getValidityCount() == UNLIMITED_COUNT ? UNLIMITED_COUNT
                                                                         : countPlusOne(server.getValidityCount()));
        p->setOrangeCount(server.getOrangeCount());
    } else {
        p->setValidityTime(std::min(server.getValidityTime(), local->getValidityTime()));
        // A larger margin is the stricter one, because it is later subtracted from the validity
        // and so makes the warning start earlier. The validity itself takes the smaller value for
        // the same reason.
        p->setOrangeTime(largerOfLimited(server.getOrangeTime(), local->getOrangeTime(), UNLIMITED_TIME));
        const std::int32_t smaller = std::min(server.getValidityCount(), local->getValidityCount());
        // Example: a server count of 100 and a local count of 50 give 51. The result is unlimited
        // only when the smaller of the two is the sentinel.
        p->setValidityCount(smaller == UNLIMITED_COUNT ? UNLIMITED_COUNT : countPlusOne(smaller));
        p->setOrangeCount(largerOfLimited(server.getOrangeCount(), local->getOrangeCount(), UNLIMITED_COUNT));
    }
    if (!isSupportedMethod(method)) {
        unsupported();
    }
    // Runs last, on a profile that already holds the general limits, so the method's rules can
    // build on them. It is also handed the null pointer when there is no local profile.
    VornCoreAuthMethodRules::get()->securityParametersLocalControl(*p, server, local);
    return p;
}

// Turns spans in seconds into points in time in milliseconds, on a copy; the counts stay as they
// are. Apply it once per profile: a second pass would read the absolute milliseconds as seconds
// again.
std::shared_ptr<VornCoreSecurityProfile> VornCoreMath::getAbsoluteTimeSecurityParameters(
    const VornCoreSecurityProfile& profile) {
    auto p = std::make_shared<VornCoreSecurityProfile>(profile);
    // The clock is read once, so the end of validity and the start of the warning refer to the
    // same moment.
    const std::int64_t now = VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis();
    const std::int64_t validity = profile.getValidityTime();
    const std::int64_t orange = profile.getOrangeTime();
    p->setValidityTime(validity == UNLIMITED_TIME ? UNLIMITED_TIME : absoluteTime(now, validity));
    // The warning start is measured back from the end of validity. If that end is unlimited there
    // is nothing to measure from, so the warning never starts by time either.
    if (orange == UNLIMITED_TIME || validity == UNLIMITED_TIME) {
        p->setOrangeTime(UNLIMITED_TIME);
    } else {
        std::int64_t before = 0;
        // Example: validity 3600 and margin 600 leave 3000 seconds, so with now = 1000000 the
        // warning starts at 4000000 and validity ends at 4600000. A margin above the validity
        // gives a negative span, which puts the start in the past and makes isUidOrange true at
        // once.
        if (__builtin_sub_overflow(validity, orange, &before)) {
            p->setOrangeTime(validity > 0 ? UNLIMITED_TIME : std::numeric_limits<std::int64_t>::min());
        } else {
            p->setOrangeTime(absoluteTime(now, before));
        }
    }
    return p;
}

// Names are checked first, then the type, then the handler's own rules for that type. Each failure
// gives EOP_TYPE_UNKNOWN, including a missing profile, so the method reports bad input through its
// result.
EOPTypeName VornCoreMath::getExtObjectType(const VornCoreExtObjectProfile* extProfile) {
    if (extProfile == nullptr || !isKnownCryptoName(extProfile->getAsymetricKeyAlgorithm()) ||
        !isKnownCryptoName(extProfile->getHashAlgorithm()) ||
        !isKnownCryptoName(extProfile->getSignatureAlgorithm())) {
        return EOPTypeName::EOP_TYPE_UNKNOWN;
    }
    const EOPTypeName type = extProfile->getExtObjectType().value_or(EOPTypeName::EOP_TYPE_UNKNOWN);
    switch (type) {
        case EOPTypeName::EOP_TYPE_0_VORN_MGMT:
        case EOPTypeName::EOP_TYPE_1_CRYPTO:
        case EOPTypeName::EOP_TYPE_2_TEMPLATE:
        case EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL:
            return VornCoreExtObjectHandlers::get()->verifySecurityProfile(type, *extProfile)
                       ? type
                       : EOPTypeName(EOPTypeName::EOP_TYPE_UNKNOWN);
        // An unlisted type is answered as unknown here, whereas isXObjectMethodSupported raises an
        // error for it.
        default:
            return EOPTypeName::EOP_TYPE_UNKNOWN;
    }
}

// ---------------------------------------------------------------- identifiers and validity

Bytes VornCoreMath::getFullUid(const Bytes& uidp, const Bytes& serverPart, const VornCoreSecurityProfile& profile) {
    // Joins the local half from getNewUidP with the server's half, local half first. Length 16
    // takes 8 bytes from each.
    const std::int32_t length = profile.getIdentificatorLength();
    if (length < 0) {
        throw IndexOutOfBoundsException(std::to_string(length));
    }
    const auto half = static_cast<std::size_t>(length / 2);
    // Either half may be longer than needed, and its extra bytes are ignored. A shorter one is
    // refused, because copy_n would read past its end.
    if (uidp.size() < half || serverPart.size() < half) {
        throw IndexOutOfBoundsException(std::string("identifier half shorter than ") + std::to_string(half));
    }
    // Filled with zeros first, which matters for an odd length: with 17, each half gives 8 bytes
    // and the last byte stays 0.
    Bytes uid(static_cast<std::size_t>(length), 0);
    std::copy_n(uidp.begin(), half, uid.begin());
    std::copy_n(serverPart.begin(), half, uid.begin() + static_cast<std::ptrdiff_t>(half));
    return uid;
}

bool VornCoreMath::isUidValid(const VornCoreSecurityProfile& p) {
    const std::int64_t now = VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis();
    // Compares with the clock, so the profile must already hold absolute times. The exact end time
    // is still valid; one millisecond later is not.
    if (p.getValidityTime() != UNLIMITED_TIME && now > p.getValidityTime()) {
        return false;
    }
    // A count of 0 is still valid and -1 is the first value that is not. The sentinel skips the
    // test.
    return !(p.getValidityCount() != UNLIMITED_COUNT && p.getValidityCount() < 0);
}

// Stricter sibling of isUidValid: the time test is the same, but a limited count must be at least
// 5. An identifier with a count of 3 is thus still valid yet outside this range.
bool VornCoreMath::isUidInValidityRange(const VornCoreSecurityProfile& p) {
    const std::int64_t now = VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis();
    if (p.getValidityTime() != UNLIMITED_TIME && now > p.getValidityTime()) {
        return false;
    }
    return !(p.getValidityCount() != UNLIMITED_COUNT && p.getValidityCount() <= 4);
}

bool VornCoreMath::isUidOrange(const VornCoreSecurityProfile& p) {
    const std::int64_t now = VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis();
    if (p.getOrangeTime() != UNLIMITED_TIME && now > p.getOrangeTime()) {
        return true;
    }
    // The remaining count is compared with the warning count: with a warning count of 10, a
    // validity count of 9 is in the warning range and 10 is not. The time test above can give the
    // answer on its own, whatever the counts are.
    return p.getOrangeCount() != UNLIMITED_COUNT && p.getValidityCount() < p.getOrangeCount();
}

// Ignores case, unlike isSpidIncluded and isExtObjectNameEqual, which compare exactly. Exchanging
// one for the other changes which names match.
bool VornCoreMath::isSpidEqual(const OptChars& first, const OptChars& second) {
    return VornCoreChars::equalsIgnoreCase(first, second);
}

bool VornCoreMath::isSpidIncluded(const OptChars& spid, const OptChars& allowed) {
    // The wildcard counts only when it is the whole allowed value; there is no matching of partial
    // patterns. An absent allowed value skips this test and matches just an absent spid.
    if (allowed && std::u16string_view(allowed->data(), allowed->size()) == VornCoreConstants::SPID_WILDCARD) {
        return true;
    }
    return spid == allowed;
}

bool VornCoreMath::isExtObjectNameEqual(const OptChars& first, const OptChars& second) { return first == second; }

bool VornCoreMath::isVornIdChanged(const VornCoreVornId* vornId, const VornCoreIdRecord& idRecord) {
    const auto& mgmt = idRecord.getVornMgmt();
    if (!mgmt) {
        // With no management record stored, any field that is present counts as a change, and an
        // id with no fields set does not.
        return vornId != nullptr && (vornId->getVornName() || vornId->getVornColor() || vornId->getVornType());
    }
    if (vornId == nullptr) {
        return false;
    }
    // A field missing from the new id means "leave as it is", so it never counts as a change. A
    // stored field can thus be reported as replaced or newly set, but not as cleared.
    if (vornId->getVornName() && (!mgmt->getVornName() || *mgmt->getVornName() != *vornId->getVornName())) {
        return true;
    }
    if (vornId->getVornType() && (!mgmt->getVornType() || *mgmt->getVornType() != *vornId->getVornType())) {
        return true;
    }
    return vornId->getVornColor() && (!mgmt->getVornColor() || !(*mgmt->getVornColor() == *vornId->getVornColor()));
}

// ---------------------------------------------------------------- versions

bool VornCoreMath::isSParVersionValid(const std::optional<std::string>& version) {
    return versionIn(version, VornCoreConstants::SPAR_VERSIONS);
}

bool VornCoreMath::isR2InterfaceVersionValid(const std::optional<std::string>& inputVersion) {
    return versionIn(inputVersion, VornCoreConstants::R2_INTERFACE_VERSIONS);
}

bool VornCoreMath::isR3InterfaceVersionValid(const std::optional<std::string>& version) {
    return versionIn(version, VornCoreConstants::R3_INTERFACE_VERSIONS);
}

bool VornCoreMath::isVornStoreVersionValid(std::string_view version) {
    const auto cut = version.find('_');
    // Drops a suffix that starts at the first underscore, so "4.0_12" is checked as "4.0". An
    // underscore in first position is not cut, which keeps the part from becoming empty.
    const std::string_view part = (cut != std::string_view::npos && cut > 0) ? version.substr(0, cut) : version;
    return AsciiCase::equalsIgnoreCase(part, "4.0") || AsciiCase::equalsIgnoreCase(part, "3.1");
}

bool VornCoreMath::isVornStoreOther(std::string_view /*version*/) { return false; }

bool VornCoreMath::isSwUpgradeAcceptable(std::int32_t current, std::int32_t offered) {
    // An offer of 0 is refused even when the current value is negative. Equal versions are refused
    // too, so 5 accepts 6 but neither 5 nor 4.
    return offered != 0 && current < offered;
}

// ---------------------------------------------------------------- extension objects

bool VornCoreMath::isXObjectMethodSupported(EOPTypeName type, VornObjectMethod method) {
    switch (type) {
        case EOPTypeName::EOP_TYPE_0_VORN_MGMT:
        case EOPTypeName::EOP_TYPE_1_CRYPTO:
        case EOPTypeName::EOP_TYPE_2_TEMPLATE:
        case EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL:
            return VornCoreExtObjectHandlers::get()->isMethodSupported(type, method);
        default:
            // An unknown type is an error, not a "no". Callers that can meet such a type have to
            // rule it out before they ask.
            unsupported();
    }
}

// Static types are found by type alone, and findExtObject ignores a name given with them. A
// template needs its name, as an identity can hold several.
bool VornCoreMath::isStaticType(EOPTypeName type) {
    switch (type) {
        case EOPTypeName::EOP_TYPE_0_VORN_MGMT:
        case EOPTypeName::EOP_TYPE_1_CRYPTO:
        case EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL:
            return true;
        case EOPTypeName::EOP_TYPE_2_TEMPLATE:
        // Answering false instead of raising an error lets the last loop of findExtObject pass
        // over entries that have no profile.
        case EOPTypeName::EOP_TYPE_UNKNOWN:
            return false;
        default:
            unsupported();
    }
}

// Returns the index of the one matching entry, EXT_AMBIGUOUS for more than one, EXT_STATIC when
// the method can run without an entry, or EXT_NONE. Callers have to test for the special values
// before using the result as an index.
std::int32_t VornCoreMath::findExtObject(const OptChars& objectName, EOPTypeName type, VornObjectMethod method,
                                         const VornCoreIdRecord* idRecord) {
    using ObjType = EOPTypeName;
    if (idRecord == nullptr) {
        return EXT_NONE;
    }
    const std::int32_t last = idRecord->getLastExtObjectIndex();
    // With no entries there is nothing to search, and name and type are not consulted: a single
    // static type that supports the method is enough.
    if (last < 0) {
        return (isXObjectMethodSupported(ObjType::EOP_TYPE_0_VORN_MGMT, method) ||
                isXObjectMethodSupported(ObjType::EOP_TYPE_1_CRYPTO, method) ||
                isXObjectMethodSupported(ObjType::EOP_TYPE_3_BROWSER_CONTROL, method))
                   ? EXT_STATIC
                   : EXT_NONE;
    }
    // An entry without a profile, or whose profile names no type, is read as unknown, so the loops
    // below need no null test.
    const auto entryType = [&](std::int32_t i) {
        const auto prof = idRecord->getExtObjectProfile(i);
        return prof ? prof->getExtObjectType().value_or(ObjType::EOP_TYPE_UNKNOWN) : EOPTypeName(ObjType::EOP_TYPE_UNKNOWN);
    };
    const auto entryName = [&](std::int32_t i) {
        const auto rec = idRecord->getExtObjectRecord(i);
        return rec ? rec->getObjectName() : OptChars();
    };
    const bool noName = !objectName || objectName->empty();
    std::int32_t result = EXT_NONE;
    for (std::int32_t i = 0; i <= last; ++i) {
        bool match = false;
        if (noName) {
            // The type is compared first, so entries of other types never reach the method check.
            // Without a name, two entries of the wanted type give an ambiguous result.
            match = entryType(i) == type && isXObjectMethodSupported(type, method);
        } else if (type == ObjType::EOP_TYPE_UNKNOWN) {
            // The caller gave a name but no type, so the entry's own type decides whether the
            // method is supported. The name test comes first and keeps unrelated entries away from
            // the method check, which raises an error for an unknown type.
            match = isSpidEqual(objectName, entryName(i)) && isXObjectMethodSupported(entryType(i), method);
        } else {
            match = entryType(i) == type && (isStaticType(type) || isSpidEqual(objectName, entryName(i))) &&
                    isXObjectMethodSupported(type, method);
        }
        if (match) {
            // Stops at the second match instead of picking the first, so the outcome does not
            // depend on the order in which the entries were stored.
            if (result != EXT_NONE) {
                return EXT_AMBIGUOUS;
            }
            result = i;
        }
    }
    if (result != EXT_NONE) {
        return result;
    }
    for (std::int32_t i = 0; i <= last; ++i) {
        // Once the identity holds any static entry, a failed search is final. The fallback below
        // is for identities whose entries are all of non-static types.
        if (isStaticType(entryType(i))) {
            return EXT_NONE;
        }
    }
    return (isXObjectMethodSupported(ObjType::EOP_TYPE_0_VORN_MGMT, method) ||
            isXObjectMethodSupported(ObjType::EOP_TYPE_1_CRYPTO, method))
               ? EXT_STATIC
               : EXT_NONE;
}

bool VornCoreMath::canMethodBeExecuted(const OptChars& spid, VornObjectMethod method,
                                       const VornCoreIdRecord& idRecord, std::int32_t index) {
    // The identity's own provider may run any method. Others need either the static case or an
    // execute right in the entry's profile, and a missing profile refuses them.
    if (isSpidEqual(spid, idRecord.getSpid())) {
        return true;
    }
    // Tested before the profile is looked up, because EXT_STATIC stands for no entry and is not a
    // position in the record.
    if (index == EXT_STATIC) {
        return true;
    }
    const auto prof = idRecord.getExtObjectProfile(index);
    return prof && prof->isObjectExecuteRight(spid, method);
}

bool VornCoreMath::isInBrowserControlDomain(const std::optional<std::string>& text, std::string_view prefix) {
    // A prefix of "*" alone matches no domain, so a wildcard cannot open every site. The parameter
    // text hides the file's helper of the same name inside this method.
    if (!text || text->empty() || prefix == "*") {
        return false;
    }
    return CoreUtils::checkBrowserControlDomain(std::string_view(*text), prefix);
}

// ---------------------------------------------------------------- one-time passwords and delays

VornCoreOffLineLoginData VornCoreMath::convertToOTP(const Bytes& mac, const VornCoreExtObjectProfile& extProfile) {
    const std::int32_t digits = extProfile.getOffLineOTPdigitsNumber();
    const bool check = extProfile.isOffLineOTPaddChecksum();
    const std::int32_t count = extProfile.getOffLineOTPcharNumber();
    const auto& powers = VornCryptoServices::getPowersOfTen();
    // The digit count is used as an index into the table of powers, so it is checked against the
    // table's size, not against a fixed limit.
    if (digits < 0 || static_cast<std::size_t>(digits) >= powers.size()) {
        throw IndexOutOfBoundsException(std::to_string(digits));
    }
    if (mac.size() < 4) {
        throw IndexOutOfBoundsException(std::to_string(mac.size()));
    }
    // Reads the first four bytes as a big-endian number without its top bit, so the result lies
    // between 0 and 2147483647. The bytes 00 00 30 39 give 12345.
    const std::int64_t n = (static_cast<std::int64_t>(mac[0] & 0x7F) << 24) | (static_cast<std::int64_t>(mac[1]) << 16) |
                           (static_cast<std::int64_t>(mac[2]) << 8) | static_cast<std::int64_t>(mac[3]);
    // 64-bit throughout, so that ten digits and a check digit never wrap.
    std::int64_t otp = n % powers[static_cast<std::size_t>(digits)];
    std::size_t length = static_cast<std::size_t>(digits);
    if (check) {
        // The check digit is computed from the number before it is shifted, and takes the last
        // decimal place. 12345 with check digit c becomes 12345 * 10 + c, and the wanted length
        // grows by one.
        otp = otp * 10 + VornCryptoServices::calcChecksum(otp, digits);
        length = static_cast<std::size_t>(digits) + 1;
    }
    std::string passNumber = std::to_string(otp);
    // to_string drops leading zeros, so they are put back: with six digits and no check digit,
    // 12345 becomes "012345".
    if (passNumber.size() < length) {
        passNumber.insert(0, length - passNumber.size(), '0');
    }
    const std::string encoded = Base64::encode(BigInteger(otp).toByteArray());
    // The Base64 text comes from the number, not from the MAC, so its length varies with the
    // value. A small number may give fewer characters than configured, and that raises an error
    // instead of returning a shorter password.
    if (count < 0 || static_cast<std::size_t>(count) > encoded.size()) {
        throw IndexOutOfBoundsException(std::string("password of ") + std::to_string(count) + " characters");
    }
    VornCoreOffLineLoginData data;
    data.setPassNumber(passNumber);
    data.setPassword(encoded.substr(0, static_cast<std::size_t>(count)));
    return data;
}

// Blocks the caller for the given time. A failure of the sleeper reaches the caller, as there is
// no fallback like the one in getRandomDelay.
void VornCoreMath::getWaitDelay(std::int32_t milliseconds) { sleepFor(milliseconds); }

// Returns a random delay from 0 to 5000 milliseconds times the factor; factors below 1 count as 1.
std::int64_t VornCoreMath::randomDelayMillis(std::int32_t factor) {
    const std::int64_t f = factor < 1 ? 1 : factor;
    try {
        const Bytes b = VornCryptoServices::generateRandom(3);
        const std::int64_t v = static_cast<std::int64_t>(b.at(0)) + static_cast<std::int64_t>(b.at(1)) * 256 +
                               static_cast<std::int64_t>(b.at(2)) * 65536;
        // Three random bytes give v from 0 to 16777215. The product is formed before the division
        // to keep precision, and needs 64 bits because it can reach 83886075000. For v = 8388607
        // and factor 2, the division gives 2499 and the result is 4998.
        return 5000 * v / 16777215 * f;
    } catch (const std::exception&) {
        // If no random bytes can be had, the delay is a fixed 5000 milliseconds, whatever the
        // factor, so the wait is not skipped.
        return 5000;
    }
}

void VornCoreMath::getRandomDelay(std::int32_t factor) {
    const std::int64_t delay = randomDelayMillis(factor);
    try {
        sleepFor(delay);
    } catch (const std::exception&) {
        // A failed sleep is tried once more with a fixed time, so an error does not shorten the
        // wait to nothing. A second failure does reach the caller.
        sleepFor(5000);
    }
}

// ---------------------------------------------------------------- Schnorr

VornCoreSchnorrKeyPair VornCoreMath::genKeyPair(const VornCoreSecurityProfile& profile) {
    // The curve name comes from the profile, as it does in genVornCommit, schnorrSig_KDF and
    // schnorrVornProof. Values passed from one of them to another therefore need profiles that
    // name the same curve.
    auto pair = VornCryptoServices::genKeyPair(text(profile.getECGenParameterSpec()));
    VornCoreSchnorrKeyPair out;
    out.setSk(std::move(pair.privateKey));
    out.setPk(std::move(pair.publicKey));
    return out;
}

// Each proof needs a commitment of its own: in a Schnorr scheme, using one commitment for two
// different challenges reveals the private key.
VornCoreSchnorrVornCommit VornCoreMath::genVornCommit(const VornCoreSecurityProfile& profile) {
    auto commit = VornCryptoServices::genVornCommit(text(profile.getECGenParameterSpec()));
    VornCoreSchnorrVornCommit out;
    out.setR(std::move(commit.r));
    out.setT(std::move(commit.t));
    return out;
}

VornCoreSchnorr::KDF VornCoreMath::schnorrSig_KDF(const Bytes& eBytes, const Bytes& sBytes, const BigInteger& r,
                                                  const Bytes& providerKey, const VornCoreSecurityProfile& profile) {
    // The profile's symmetric key length is passed on, so both sides of an exchange need the same
    // length and hash to arrive at the same session key.
    auto kdf = VornCryptoServices::schnorrSig_KDF(eBytes, sBytes, r, providerKey, text(profile.getECGenParameterSpec()),
                                                  text(profile.getHashAlgorithm()), profile.getSymetricKeyLength());
    VornCoreSchnorr::KDF out;
    out.setSessionKey(std::move(kdf.sessionKey));
    out.setT_v(std::move(kdf.tV));
    return out;
}

// Needs just the hash from the profile, because the curve point is handed in ready-made. The hash
// has to be the one the signer used.
bool VornCoreMath::schnorrSigVerify(const OptBytes& eBytes, const EcPoint& point, const Bytes& message,
                                    const VornCoreSecurityProfile& profile) {
    return VornCryptoServices::schnorrSigVerify(eBytes, point, message, text(profile.getHashAlgorithm()));
}

VornCoreSchnorrVornProof VornCoreMath::schnorrVornProof(const Bytes& message, const BigInteger& r,
                                                        const Bytes& privateKey,
                                                        const VornCoreSecurityProfile& profile) {
    // Takes the commitment's value from the caller, since nothing is kept here between
    // genVornCommit and this call. The caller has to hold it in between and should drop it after
    // one proof.
    auto proof = VornCryptoServices::schnorrVornProof(message, r, privateKey, text(profile.getECGenParameterSpec()),
                                                      text(profile.getHashAlgorithm()));
    VornCoreSchnorrVornProof out;
    out.setE(std::move(proof.e));
    out.setS(std::move(proof.s));
    return out;
}

}  // namespace vorn
