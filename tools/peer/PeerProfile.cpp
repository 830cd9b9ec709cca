#include "PeerProfile.h"

#include <algorithm>
#include <array>
#include <string>

#include "vocabulary/protocol/APTypeName.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

namespace {

// The security-parameters element's version by generation, as the server knows it.
constexpr std::array<const char*, 13> kSecurityParameterVersions{
    "UNKNOWN", "1.0", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.2", "1.2", "UNKNOWN"};

constexpr const char* kUnlimited = "unlimited";

std::string timeText(std::int64_t v) {
    return v == VornCoreSecurityProfile::UNLIMITED_TIME ? kUnlimited : std::to_string(v);
}
std::string countText(std::int32_t v) {
    return v == VornCoreSecurityProfile::UNLIMITED_COUNT ? kUnlimited : std::to_string(v);
}
std::int64_t timeOf(const std::optional<std::string>& t) {
    if (!t || AsciiCase::equalsIgnoreCase(*t, kUnlimited)) {
        return VornCoreSecurityProfile::UNLIMITED_TIME;
    }
    return std::stoll(*t);
}
std::int32_t countOf(const std::optional<std::string>& t) {
    if (!t || AsciiCase::equalsIgnoreCase(*t, kUnlimited)) {
        return VornCoreSecurityProfile::UNLIMITED_COUNT;
    }
    return static_cast<std::int32_t>(std::stol(*t));
}

// A local value above zero raises the server's.
std::int32_t larger(std::int32_t server, std::int32_t client) { return client > 0 ? std::max(server, client) : server; }

}  // namespace

VornCoreSecurityProfile PeerProfile::offered(const PeerSetup& s) {
    VornCoreSecurityProfile p;
    p.setMethodIndex(s.variant);
    p.setVerificationMethod(s.variant);
    p.setIdentificatorLength(s.identificatorLength);
    p.setValidityTime(VornCoreSecurityProfile::UNLIMITED_TIME);
    p.setOrangeTime(VornCoreSecurityProfile::UNLIMITED_TIME);
    p.setValidityCount(s.validityCount.value_or(VornCoreSecurityProfile::UNLIMITED_COUNT));
    p.setOrangeCount(VornCoreSecurityProfile::UNLIMITED_COUNT);
    p.setHashAlgorithm(std::string("SHA-256"));
    switch (s.variant) {
        case APTypeName::AP_4_UKP:
            p.setAsymetricKeyAlgorithm(std::string("RSA"));
            p.setAsymetricKeySize(1024);
            p.setSignatureAlgorithm(std::string("SHA256withRSA"));
            p.setCipherTransformation(std::string("RSA/ECB/PKCS1Padding"));
            break;
        case APTypeName::AP_5_UKP2:
        case APTypeName::AP_6_UKP3:
        case APTypeName::AP_UNKNOWN:
            p.setAsymetricKeyAlgorithm(std::string("EC"));
            p.setSignatureAlgorithm(std::string("SHA256withECDSA"));
            p.setCipherTransformation(std::string("none"));
            break;
    }
    p.setRandomStringLength(s.randomStringLength);
    p.setAuthKeyLength(s.authKeyLength);
    p.setInitKeyAgreementAlgorithmName(s.keyAgreement);
    p.setSessionCipherTransformationName(s.sessionCipher);
    p.setSymetricKeyLength(s.symmetricKeyLength);
    p.setHmacAlgorithmName(std::string("HmacSHA256"));
    p.setSignatureCodingName(std::string("UTF-8"));
    // The client reads the anti-copy length from generation 3 on.
    p.setAnticopyVectorLength(s.outVersion >= 3 ? s.anticopyLength : 0);
    // An RSA identity names no curve (its key agreement takes the server key's).
    p.setECGenParameterSpec(s.variant == APTypeName::AP_4_UKP ? std::string() : s.curve);
    return p;
}

std::shared_ptr<SecurityParametersType> PeerProfile::element(const VornCoreSecurityProfile& p, const PeerSetup& s) {
    auto e = std::make_shared<SecurityParametersType>();
    const auto index = static_cast<std::size_t>(std::clamp(s.outVersion, 0, 12));
    e->setVersion(std::string(kSecurityParameterVersions[index]));
    e->setIdLength(p.getIdentificatorLength());
    e->setValidityTimeID(timeText(p.getValidityTime()));
    e->setExpirationCountdownTimeID(timeText(p.getOrangeTime()));
    e->setValidityCountID(countText(p.getValidityCount()));
    e->setExpirationCountdownUsesID(countText(p.getOrangeCount()));
    e->setVerificationMethodName(std::string(*APTypeName(s.variant).getValue()));
    e->setHashAlgorithmName(p.getHashAlgorithm());
    e->setAsymetricKeyAlgorthmName(p.getAsymetricKeyAlgorithm());
    e->setAsymetricKeyLength(p.getAsymetricKeySize());
    e->setSignatureAlgorithmName(p.getSignatureAlgorithm());
    e->setCipherTransformationName(p.getCipherTransformation());
    e->setRandomStringLength(p.getRandomStringLength());
    e->setAuthKeyLength(p.getAuthKeyLength());
    e->setInitKeyAgreementAlgorithmName(p.getInitKeyAgreementAlgorithmName());
    e->setSessionCipherTransformationName(p.getSessionCipherTransformationName());
    e->setSymetricKeyLength(p.getSymetricKeyLength());
    e->setHmacAlgorithmName(p.getHmacAlgorithmName());
    e->setSignatureCodingName(p.getSignatureCodingName());
    e->setAnticopyVectorLength(s.anticopyLength);
    if (!p.getECGenParameterSpec().value_or("").empty()) {
        e->setEcGenParameterSpec(p.getECGenParameterSpec());
    }
    return e;
}

VornCoreSecurityProfile PeerProfile::clients(const SecurityParametersType& e) {
    VornCoreSecurityProfile p;
    p.setIdentificatorLength(e.getIdLength().value_or(0));
    p.setValidityTime(timeOf(e.getValidityTimeID()));
    p.setOrangeTime(timeOf(e.getExpirationCountdownTimeID()));
    p.setValidityCount(countOf(e.getValidityCountID()));
    p.setOrangeCount(countOf(e.getExpirationCountdownUsesID()));
    p.setVerificationMethod(APTypeName::create(e.getVerificationMethodName()));
    p.setHashAlgorithm(e.getHashAlgorithmName());
    p.setAsymetricKeyAlgorithm(e.getAsymetricKeyAlgorthmName());
    p.setAsymetricKeySize(e.getAsymetricKeyLength().value_or(0));
    p.setSignatureAlgorithm(e.getSignatureAlgorithmName());
    p.setCipherTransformation(e.getCipherTransformationName());
    p.setRandomStringLength(e.getRandomStringLength().value_or(0));
    p.setAuthKeyLength(e.getAuthKeyLength().value_or(0));
    p.setInitKeyAgreementAlgorithmName(e.getInitKeyAgreementAlgorithmName());
    p.setSessionCipherTransformationName(e.getSessionCipherTransformationName());
    p.setSymetricKeyLength(e.getSymetricKeyLength().value_or(0));
    p.setHmacAlgorithmName(e.getHmacAlgorithmName());
    p.setSignatureCodingName(e.getSignatureCodingName());
    return p;
}

VornCoreSecurityProfile PeerProfile::agreed(const VornCoreSecurityProfile& offered,
                                            const VornCoreSecurityProfile& clients) {
    VornCoreSecurityProfile p = offered;
    p.setAuthKeyLength(std::max(offered.getAuthKeyLength(), clients.getAuthKeyLength()));
    p.setAsymetricKeySize(larger(offered.getAsymetricKeySize(), clients.getAsymetricKeySize()));
    p.setRandomStringLength(larger(offered.getRandomStringLength(), clients.getRandomStringLength()));
    p.setSecretInfoLength(larger(offered.getSecretInfoLength(), clients.getSecretInfoLength()));
    p.setSymetricKeyLength(larger(offered.getSymetricKeyLength(), clients.getSymetricKeyLength()));
    return p;
}

}  // namespace vorn
