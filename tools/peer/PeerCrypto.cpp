#include "PeerCrypto.h"

#include <algorithm>

#include "crypto/CryptoAdapter.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/TextEncoding.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

namespace {

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

Bytes labelBytes(std::string_view label, std::string_view suffix, const VornCoreSecurityProfile& p) {
    std::u16string all = TextEncoding::fromAscii(label);
    all += TextEncoding::fromAscii(suffix);
    return TextEncoding::encode(all, text(p.getSignatureCodingName()));
}

Bytes hmacOf(const Bytes& secret, const Bytes& data, const VornCoreSecurityProfile& p) {
    return CryptoAdapter::hmac(text(p.getHmacAlgorithmName()), secret, data);
}

Bytes cipher(bool encrypt, const Bytes& data, const Bytes& secret, const VornCoreSecurityProfile& p,
             std::string_view transformation, std::string_view ivLabel, std::int32_t counter) {
    const std::string keyAlgorithm = VornCryptoServices::getKeyAlgoritm(transformation);
    const auto keyLength =
        static_cast<std::size_t>(VornCryptoServices::getSymetricKeyLenght(keyAlgorithm, p.getSymetricKeyLength()));
    Bytes key = hmacOf(secret, labelBytes(ProtocolLabels::SESSION_ENCRYPTION, "", p), p);
    key.resize(keyLength, 0);
    std::optional<Bytes> iv;
    if (VornCryptoServices::isInicialzationVector(transformation)) {
        iv = hmacOf(secret, labelBytes(ivLabel, std::to_string(counter), p), p);
        iv->resize(static_cast<std::size_t>(VornCryptoServices::getInitVectorLenght(keyAlgorithm)));
    }
    std::optional<std::span<const std::uint8_t>> ivSpan;
    if (iv) {
        ivSpan = std::span<const std::uint8_t>(*iv);
    }
    return CryptoAdapter::symmetric(encrypt, transformation, key, ivSpan, data);
}

std::string agreementName(const VornCoreSecurityProfile& p) {
    const std::string name = text(p.getInitKeyAgreementAlgorithmName());
    return name.substr(0, name.find('/'));
}

BigInteger signedDigest(const Bytes& data, const VornCoreSecurityProfile& p) {
    return BigInteger::fromByteArray(CryptoAdapter::digestOf(text(p.getHashAlgorithm()), data));
}

}  // namespace

Bytes PeerCrypto::encryptToClient(const Bytes& data, const Bytes& secret, const VornCoreSecurityProfile& p,
                                  std::string_view transformation, std::int32_t counter) {
    return cipher(true, data, secret, p, transformation, ProtocolLabels::SERVER_IV, counter);
}

Bytes PeerCrypto::decryptFromClient(const Bytes& data, const Bytes& secret, const VornCoreSecurityProfile& p,
                                    std::string_view transformation, std::int32_t counter) {
    return cipher(false, data, secret, p, transformation, ProtocolLabels::CLIENT_IV, counter);
}

Bytes PeerCrypto::sessionMac(const Bytes& data, const Bytes& secret, const VornCoreSecurityProfile& p) {
    return hmacOf(hmacOf(secret, labelBytes(ProtocolLabels::SESSION_SIGNATURE, "", p), p), data, p);
}

bool PeerCrypto::hasKeyAgreement(const VornCoreSecurityProfile& p) {
    const std::string name = agreementName(p);
    return AsciiCase::equalsIgnoreCase(name, "DH") || AsciiCase::equalsIgnoreCase(name, "ECDH");
}

std::string PeerCrypto::initTransformation(const VornCoreSecurityProfile& p) {
    if (p.getMethodIndex() != APTypeName::AP_4_UKP) {
        return text(p.getSessionCipherTransformationName());
    }
    const std::string name = text(p.getInitKeyAgreementAlgorithmName());
    const auto slash = name.find('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

Bytes PeerCrypto::initEncrypt(const Bytes& data, const Bytes& secret, const VornCoreSecurityProfile& p) {
    return hasKeyAgreement(p) ? encryptToClient(data, secret, p, initTransformation(p), 0) : data;
}

Bytes PeerCrypto::initDecrypt(const Bytes& data, const Bytes& secret, const VornCoreSecurityProfile& p) {
    return hasKeyAgreement(p) ? decryptFromClient(data, secret, p, initTransformation(p), 0) : data;
}

Bytes PeerCrypto::initSign(const Bytes& transcript, const Bytes& secret, const VornCoreSecurityProfile& p) {
    return hasKeyAgreement(p) ? sessionMac(transcript, secret, p) : digest(transcript, p);
}

Bytes PeerCrypto::authKey(const Bytes& sessionKey, const VornCoreSecurityProfile& p) {
    Bytes key = hmacOf(sessionKey, labelBytes(ProtocolLabels::AUTH_KEY, "", p), p);
    key.resize(static_cast<std::size_t>(std::max(0, p.getAuthKeyLength())), 0);
    return key;
}

Bytes PeerCrypto::anticopyKey(const Bytes& sessionKey, const VornCoreSecurityProfile& p,
                              std::optional<std::int32_t> round) {
    return hmacOf(sessionKey, labelBytes(ProtocolLabels::ANTI_COPY, round ? std::to_string(*round) : "", p), p);
}

Bytes PeerCrypto::replicaInitSecret(const Bytes& sessionKey, const VornCoreSecurityProfile& p) {
    // The client's local profile keys its factors with 128 bits.
    constexpr std::size_t block = 128 / 8;
    Bytes secret = hmacOf(sessionKey, labelBytes(ProtocolLabels::REPLICA, "", p), p);
    secret.resize(secret.size() - secret.size() % block);
    return secret;
}

Bytes PeerCrypto::digest(const Bytes& data, const VornCoreSecurityProfile& p) {
    return CryptoAdapter::digestOf(text(p.getHashAlgorithm()), data);
}

Bytes PeerCrypto::schnorrSessionKey(const BigInteger& k, const EcPoint& clientCommit,
                                    const VornCoreSecurityProfile& p) {
    Bytes key = CryptoAdapter::digestOf(text(p.getHashAlgorithm()), clientCommit.multiply(k).getEncoded());
    key.resize(static_cast<std::size_t>(p.getSymetricKeyLength() / 8), 0);
    return key;
}

PeerCrypto::SchnorrSignature PeerCrypto::schnorrSign(const Bytes& transcript, const BigInteger& k,
                                                     const BigInteger& x, const EcCurve& curve,
                                                     const VornCoreSecurityProfile& p) {
    Bytes message = transcript;
    const Bytes t = curve.multiplyGenerator(k).getEncoded();
    message.insert(message.end(), t.begin(), t.end());
    SchnorrSignature out;
    out.e = CryptoAdapter::digestOf(text(p.getHashAlgorithm()), message);
    // The client reads E as a signed number, so s answers that reading.
    const BigInteger e = BigInteger::fromByteArray(out.e);
    out.s = k.subtract(e.multiply(x)).mod(curve.order()).toByteArray();
    return out;
}

bool PeerCrypto::schnorrProofHolds(const Bytes& transcript, const Bytes& s, const EcPoint& clientKey,
                                   const EcPoint& clientCommit, const EcCurve& curve,
                                   const VornCoreSecurityProfile& p) {
    const BigInteger e = signedDigest(transcript, p);
    return curve.multiplyAdd(BigInteger::fromByteArray(s), clientKey, e).equals(clientCommit);
}

AsymmetricKey PeerCrypto::agreementKey(const VornCoreSecurityProfile& p) {
    if (AsciiCase::equalsIgnoreCase(agreementName(p), "DH")) {
        return VornCryptoServices::generateDhKey();
    }
    EvpPkey key = CryptoAdapter::generateEcKey(text(p.getECGenParameterSpec()));
    return AsymmetricKey(std::shared_ptr<EVP_PKEY>(key.release(), EVP_PKEY_free));
}

Bytes PeerCrypto::agreementPublicKey(const AsymmetricKey& key) { return CryptoAdapter::encodePublicKey(key.get()); }

Bytes PeerCrypto::agree(const AsymmetricKey& own, const Bytes& peerPublicKey, const VornCoreSecurityProfile& p) {
    const bool dh = AsciiCase::equalsIgnoreCase(agreementName(p), "DH");
    // The client's fresh agreement key, used once: not kept.
    EvpPkey peer = CryptoAdapter::decodePublicKey(peerPublicKey, dh ? "DH" : "EC", false);
    return CryptoAdapter::derive(own.get(), peer.get(), dh);
}

}  // namespace vorn
