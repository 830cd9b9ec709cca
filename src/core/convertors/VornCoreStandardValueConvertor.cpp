#include "core/convertors/VornCoreStandardValueConvertor.h"

#include <limits>

#include "core/VornCoreConstants.h"
#include "core/convertors/VornCoreDecimal.h"
#include "core/convertors/VornCoreValueLimits.h"
#include "foundation/text/NumberFormatException.h"
#include "protocol/messages/client/ErrorEnvType.h"
#include "protocol/messages/parts/UnlimitedTokenType.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/protocol/ISLType.h"

namespace vorn {

using Limits = VornCoreValueLimits;

namespace {

// Bounds of the received security parameters.
constexpr std::int64_t kMaxValiditySeconds = 3153600000;  // 100 years of 365 days
constexpr std::int64_t kMaxValidityCount = 1000000000;
constexpr std::int32_t kMaxShortLength = 10000;
constexpr std::int32_t kMaxKeyLength = 100000;
constexpr std::int32_t kMaxAnticopyLength = 100;
// Fixed values that servers up to index 9 expect in the written element.
constexpr std::int32_t kReplicaKeyLength = 5;
constexpr std::int32_t kSessionKeyLength = 0;

std::string unlimitedToken() { return std::string(UnlimitedTokenType(UnlimitedTokenType::UNLIMITED).value()); }

std::string limitText(std::int64_t value, std::int64_t unlimited) {
    return value == unlimited ? unlimitedToken() : VornCoreDecimal::toString(value);
}

bool isUnlimitedText(const std::string& text) {
    return AsciiCase::equalsIgnoreCase(text, "unlimited") || AsciiCase::equalsIgnoreCase(text, "infinity");
}

// A required limit: "unlimited" or "infinity" in any case, else a decimal
// number within [0, max]; absent or anything else is refused.
std::int64_t readLimit(const std::optional<std::string>& text, std::int64_t max, std::int64_t unlimited,
                       bool wide) {
    if (!text) {
        Limits::refuse();
    }
    if (isUnlimitedText(*text)) {
        return unlimited;
    }
    std::int64_t value = 0;
    try {
        value = wide ? VornCoreDecimal::parseLong(*text) : VornCoreDecimal::parseInt(*text);
    } catch (const NumberFormatException&) {
        Limits::refuse();
    }
    if (value < 0 || value > max) {
        Limits::refuse();
    }
    return value;
}

std::int32_t bounded(std::int32_t value, std::int32_t max) {
    if (value < 0 || value > max) {
        Limits::refuse();
    }
    return value;
}

std::optional<std::string> name(const std::optional<std::string>& text) { return Limits::text(text, Limits::NAME_LIMIT); }

}  // namespace

// ---------------------------------------------------------------- toward the server

std::shared_ptr<KELMARrequest> VornCoreStandardValueConvertor::doErrorMessage(VornReturnCode code) const {
    auto error = std::make_shared<ErrorEnvType>();
    error->setStatus(std::string(code.getValue()));
    auto request = std::make_shared<KELMARrequest>();
    request->setErrorMessage(std::move(error));
    return request;
}

std::string VornCoreStandardValueConvertor::doR5StatusVORN(VornReturnCode code) const { return std::string(code.getValue()); }

std::shared_ptr<PubKeyType> VornCoreStandardValueConvertor::doR5PubKey(const OptBytes& key) const {
    if (!key) {
        return nullptr;
    }
    auto element = std::make_shared<PubKeyType>();
    element->setKeyValue(key);
    return element;
}

std::string VornCoreStandardValueConvertor::doR5R3InterfaceVersion() const {
    return std::string(VornCoreConstants::versionAt(VornCoreConstants::R3_INTERFACE_VERSIONS,
                                                    VornCoreConstants::CURRENT_SW_VERSION_INDEX));
}

std::string VornCoreStandardValueConvertor::doR5R2InterfaceVersion() const {
    return std::string(VornCoreConstants::versionAt(VornCoreConstants::R2_INTERFACE_VERSIONS,
                                                    VornCoreConstants::CURRENT_SW_VERSION_INDEX));
}

std::string VornCoreStandardValueConvertor::doR5LocalInterfaceVersion() const {
    return std::string(VornCoreConstants::versionAt(VornCoreConstants::LOCAL_INTERFACE_VERSIONS,
                                                    VornCoreConstants::CURRENT_SW_VERSION_INDEX));
}

VornCoreValueConvertor::Text VornCoreStandardValueConvertor::doR5ExtObjectName(const OptChars& name) const {
    return VornCoreChars::toUtf8(name);
}

VornCoreValueConvertor::Text VornCoreStandardValueConvertor::doR5SpId(const OptChars& spId) const {
    return VornCoreChars::toUtf8(spId);
}

VornCoreValueConvertor::Text VornCoreStandardValueConvertor::doR5VornInputType(VornInputType type) const {
    if (type == VornInputType::VORN_INP_TYPE_UNKNOWN) {
        return std::nullopt;
    }
    return std::string(type.getValue());
}

std::shared_ptr<SecurityParametersType> VornCoreStandardValueConvertor::doR5SecurityParam(
    const VornCoreSecurityProfile* profile, std::int32_t versionIndex) const {
    if (!profile) {
        return nullptr;
    }
    auto element = std::make_shared<SecurityParametersType>();
    element->setVersion(std::string(VornCoreConstants::versionAt(VornCoreConstants::SPAR_VERSIONS, versionIndex)));
    if (versionIndex <= 9) {
        element->setSecurityLevel(std::string(*ISLType(ISLType::ISL_LAC).getValue()));
        element->setSessionKeyLength(kSessionKeyLength);
        element->setReplicaKeyLength(kReplicaKeyLength);
    }
    element->setValidityTimeID(limitText(profile->getValidityTime(), VornCoreSecurityProfile::UNLIMITED_TIME));
    element->setExpirationCountdownTimeID(limitText(profile->getOrangeTime(), VornCoreSecurityProfile::UNLIMITED_TIME));
    element->setValidityCountID(limitText(profile->getValidityCount(), VornCoreSecurityProfile::UNLIMITED_COUNT));
    element->setExpirationCountdownUsesID(limitText(profile->getOrangeCount(), VornCoreSecurityProfile::UNLIMITED_COUNT));
    const auto& method = profile->getVerificationMethod();
    if (method && *method != APTypeName::AP_UNKNOWN && method->getValue()) {
        element->setVerificationMethodName(std::string(*method->getValue()));
    }
    element->setHashAlgorithmName(profile->getHashAlgorithm());
    element->setAsymetricKeyAlgorthmName(profile->getAsymetricKeyAlgorithm());
    element->setSignatureAlgorithmName(profile->getSignatureAlgorithm());
    element->setCipherTransformationName(profile->getCipherTransformation());
    if (versionIndex >= 2) {
        element->setIdLength(profile->getIdentificatorLength());
        element->setAsymetricKeyLength(profile->getAsymetricKeySize());
        element->setRandomStringLength(profile->getRandomStringLength());
        element->setAuthKeyLength(profile->getAuthKeyLength());
        element->setInitKeyAgreementAlgorithmName(profile->getInitKeyAgreementAlgorithmName());
        element->setSessionCipherTransformationName(profile->getSessionCipherTransformationName());
        element->setHmacAlgorithmName(profile->getHmacAlgorithmName());
        element->setSymetricKeyLength(profile->getSymetricKeyLength());
        element->setSignatureCodingName(profile->getSignatureCodingName());
    }
    return element;
}

std::shared_ptr<MgmtVornType> VornCoreStandardValueConvertor::doR5MgmtVorn(const VornCoreEncryptedVornManagementRecord* record,
                                                                   std::int32_t versionIndex) const {
    const auto& table = VornCoreConstants::MGMT_VORN_VERSIONS;
    if (!record || !VornCoreConstants::isElementPresent(table, versionIndex)) {
        return nullptr;
    }
    auto element = std::make_shared<MgmtVornType>();
    element->setVersion(std::string(VornCoreConstants::versionAt(table, versionIndex)));
    element->setVornName(record->getVornName());
    element->setVornType(record->getVornType());
    element->setVornColor(record->getVornColor());
    return element;
}

std::shared_ptr<AuthenticationVectorType> VornCoreStandardValueConvertor::doR5AuthVectorItem(const VornCoreAuthVector* vector,
                                                                                     std::int32_t versionIndex) const {
    const auto& table = VornCoreConstants::AUTH_VECTOR_ITEM_VERSIONS;
    if (!vector || !VornCoreConstants::isElementPresent(table, versionIndex)) {
        return nullptr;
    }
    auto element = std::make_shared<AuthenticationVectorType>();
    element->setVersion(std::string(VornCoreConstants::versionAt(table, versionIndex)));
    std::string index(vector->getType().getValue().value_or(""));
    if (vector->getSecondaryIndex() != -1) {
        index += "##" + VornCoreDecimal::toString(vector->getSecondaryIndex());
    }
    element->setIndex(std::move(index));
    element->setValue(vector->getAuthValue());
    return element;
}

std::shared_ptr<ExtObjectType> VornCoreStandardValueConvertor::doR5EncryptedAction(const EncryptedParameters* parameters,
                                                                           std::int32_t versionIndex) const {
    const auto& table = VornCoreConstants::ENCRYPTED_ACTION_VERSIONS;
    if (!parameters || !VornCoreConstants::isElementPresent(table, versionIndex)) {
        return nullptr;
    }
    auto element = std::make_shared<ExtObjectType>();
    element->setVersion(std::string(VornCoreConstants::versionAt(table, versionIndex)));
    auto& list = element->getObjectParameters();
    for (const auto& parameter : *parameters) {
        auto entry = std::make_shared<EncryptedObjectParameterType>();
        entry->setParameterName(parameter.getParameterName());
        entry->setParameterValue(parameter.getParameterValue());
        entry->setParameterSecondaryValue(parameter.getParameterSecondaryValue());
        list.push_back(std::move(entry));
    }
    return element;
}

std::optional<LocalParameterType> VornCoreStandardValueConvertor::doR5LocalParameter(LCParamName name,
                                                                             const Text& value) const {
    if (name == LCParamName::LC_PARAM_UNKNOWN || !name.getValue()) {
        return std::nullopt;
    }
    LocalParameterType parameter;
    parameter.setParameterName(std::string(*name.getValue()));
    parameter.setParameterValue(value);
    return parameter;
}

std::optional<LocalParameterType> VornCoreStandardValueConvertor::doR5LocalParameter(const OptChars& name,
                                                                             const OptChars& value) const {
    if (!name) {
        return std::nullopt;
    }
    LocalParameterType parameter;
    parameter.setParameterName(VornCoreChars::toUtf8(*name));
    parameter.setParameterValue(VornCoreChars::toUtf8(value));
    return parameter;
}

// ---------------------------------------------------------------- toward the core

OptChars VornCoreStandardValueConvertor::doVornSpId(const Text& spId) const { return Limits::chars(spId, Limits::TEXT_LIMIT); }

std::shared_ptr<VornCoreSecurityProfile> VornCoreStandardValueConvertor::doVornSecurityProfile(
    const SecurityParametersType* element, std::int32_t versionIndex) const {
    if (!element) {
        return nullptr;
    }
    auto profile = std::make_shared<VornCoreSecurityProfile>();
    profile->setMethodIndex(APTypeName::AP_UNKNOWN);
    if (const auto idLength = element->getIdLength()) {
        profile->setIdentificatorLength(bounded(*idLength, kMaxShortLength));
    }
    constexpr auto unlimitedTime = VornCoreSecurityProfile::UNLIMITED_TIME;
    constexpr auto unlimitedCount = VornCoreSecurityProfile::UNLIMITED_COUNT;
    profile->setValidityTime(readLimit(element->getValidityTimeID(), kMaxValiditySeconds, unlimitedTime, true));
    profile->setOrangeTime(readLimit(element->getExpirationCountdownTimeID(), kMaxValiditySeconds, unlimitedTime, true));
    profile->setValidityCount(static_cast<std::int32_t>(
        readLimit(element->getValidityCountID(), kMaxValidityCount, unlimitedCount, false)));
    profile->setOrangeCount(static_cast<std::int32_t>(
        readLimit(element->getExpirationCountdownUsesID(), kMaxValidityCount, unlimitedCount, false)));
    if (const auto method = name(element->getVerificationMethodName())) {
        profile->setVerificationMethod(APTypeName::create(std::string_view(*method)));
    }
    if (element->getHashAlgorithmName()) {
        profile->setHashAlgorithm(name(element->getHashAlgorithmName()));
    }
    if (element->getAsymetricKeyAlgorthmName()) {
        profile->setAsymetricKeyAlgorithm(name(element->getAsymetricKeyAlgorthmName()));
    }
    if (const auto size = element->getAsymetricKeyLength()) {
        profile->setAsymetricKeySize(bounded(*size, kMaxKeyLength));
    }
    if (element->getSignatureAlgorithmName()) {
        profile->setSignatureAlgorithm(name(element->getSignatureAlgorithmName()));
    }
    if (element->getCipherTransformationName()) {
        profile->setCipherTransformation(name(element->getCipherTransformationName()));
    }
    if (const auto length = element->getRandomStringLength()) {
        profile->setRandomStringLength(bounded(*length, kMaxShortLength));
    }
    if (const auto length = element->getAuthKeyLength()) {
        profile->setAuthKeyLength(bounded(*length, kMaxShortLength));
    }
    if (versionIndex >= 2) {
        if (element->getInitKeyAgreementAlgorithmName()) {
            profile->setInitKeyAgreementAlgorithmName(name(element->getInitKeyAgreementAlgorithmName()));
        }
        const auto symmetric = element->getSymetricKeyLength();
        if (!symmetric) {
            Limits::refuse();
        }
        profile->setSymetricKeyLength(bounded(*symmetric, kMaxKeyLength));
        if (element->getSessionCipherTransformationName()) {
            profile->setSessionCipherTransformationName(name(element->getSessionCipherTransformationName()));
        }
        if (element->getHmacAlgorithmName()) {
            profile->setHmacAlgorithmName(name(element->getHmacAlgorithmName()));
        }
        if (element->getSignatureCodingName()) {
            profile->setSignatureCodingName(name(element->getSignatureCodingName()));
        }
    }
    if (versionIndex >= 3) {
        if (const auto length = element->getAnticopyVectorLength()) {
            profile->setAnticopyVectorLength(bounded(*length, kMaxAnticopyLength));
        }
    }
    if (versionIndex >= 5 && element->getEcGenParameterSpec()) {
        profile->setECGenParameterSpec(name(element->getEcGenParameterSpec()));
    }
    if (versionIndex >= 10) {
        if (const auto mode = name(element->getHomeVuxMode())) {
            profile->setHomeVuxMode(HomeVuxMode::create(std::string_view(*mode)));
        }
        if (element->getHomeVuxSpId()) {
            profile->setHomeVuxSpid(name(element->getHomeVuxSpId()));
        }
        if (element->getHomeVuxR3Uri()) {
            profile->setHomeVuxR3Url(name(element->getHomeVuxR3Uri()));
        }
        if (element->getHomeVuxUserGuiUri()) {
            profile->setHomeVuxGuiUrl(name(element->getHomeVuxUserGuiUri()));
        }
        if (element->getHomeVuxName()) {
            profile->setHomeVuxName(name(element->getHomeVuxName()));
        }
    }
    return profile;
}

OptBytes VornCoreStandardValueConvertor::doVornPubKey(const PubKeyType* key) const {
    if (!key) {
        return std::nullopt;
    }
    // A key element without a key value carries no key.
    return Limits::bytes(key->getKeyValue(), Limits::TEXT_LIMIT);
}

VornReturnCode VornCoreStandardValueConvertor::doVornStatusSP(const Text& status) const { return Limits::status(status); }

VornReturnCode VornCoreStandardValueConvertor::doVornStatusVORN(const Text& status) const { return Limits::status(status); }

OptBytes VornCoreStandardValueConvertor::doVornSignedItem(const OptBytes& item) const {
    return Limits::bytes(item, Limits::TEXT_LIMIT);
}

OptBytes VornCoreStandardValueConvertor::doVornAuthid(const OptBytes& authId) const {
    if (authId && authId->empty()) {
        return std::nullopt;
    }
    return Limits::bytes(authId, Limits::TEXT_LIMIT);
}

VornCoreValueConvertor::Text VornCoreStandardValueConvertor::doVornVersion(const Text& version) const {
    return Limits::text(version, Limits::TEXT_LIMIT);
}

OptChars VornCoreStandardValueConvertor::doVornSpDisplayName(const Text& name) const {
    return Limits::chars(name, Limits::TEXT_LIMIT);
}

OptBytes VornCoreStandardValueConvertor::doVornSpDisplayIcon(const OptBytes& icon) const {
    return Limits::bytes(icon, Limits::ICON_LIMIT);
}

OptChars VornCoreStandardValueConvertor::doVornUriName(const Text& uri) const { return Limits::chars(uri, Limits::TEXT_LIMIT); }

OptChars VornCoreStandardValueConvertor::doVornExtObjectName(const Text& name) const {
    return Limits::chars(name, Limits::NAME_LIMIT);
}

OptBytes VornCoreStandardValueConvertor::doVornEnX(const OptBytes& enX) const { return Limits::bytes(enX, Limits::TEXT_LIMIT); }

VornObjectMethod VornCoreStandardValueConvertor::doVornExMethod(const Text& method) const {
    if (!method) {
        return VornObjectMethod::VOM_UNKNOWN;
    }
    const VornObjectMethod found = VornObjectMethod::create(std::string_view(*method));
    if (found == VornObjectMethod::VOM_UNKNOWN) {
        Limits::refuse();
    }
    return found;
}

OptChars VornCoreStandardValueConvertor::doVornReturnName(const Text& name) const {
    return Limits::chars(name, Limits::TEXT_LIMIT);
}

std::optional<VornCoreValueConvertor::EncryptedParameters> VornCoreStandardValueConvertor::doVornEncryptedAction(
    const ExtObjectType* element, std::int32_t versionIndex) const {
    if (!element || versionIndex <= 1) {
        return std::nullopt;
    }
    EncryptedParameters out;
    if (const auto& list = element->findObjectParameters()) {
        for (const auto& entry : *list) {
            VornCoreExtObjectEncryptedMethodParameter parameter;
            if (entry) {
                parameter.setParameterName(entry->getParameterName());
                parameter.setParameterValue(entry->getParameterValue());
                parameter.setParameterSecondaryValue(entry->getParameterSecondaryValue());
            }
            out.push_back(std::move(parameter));
        }
    }
    return out;
}

std::shared_ptr<VornCoreAuthVector> VornCoreStandardValueConvertor::doVornAuthVectorItem(const AuthenticationVectorType* element,
                                                                                 std::int32_t versionIndex) const {
    if (!element || versionIndex <= 1) {
        return nullptr;
    }
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setSecondaryIndex(-1);
    if (const auto& index = element->getIndex()) {
        std::string_view item(*index);
        const auto cut = item.find("##");
        if (cut != std::string_view::npos) {
            try {
                vector->setSecondaryIndex(VornCoreDecimal::parseInt(item.substr(cut + 2)));
            } catch (const NumberFormatException&) {
                Limits::refuse();
            }
            item = item.substr(0, cut);
        }
        const AuthVectorType type = AuthVectorType::create(item);
        if (type == AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN) {
            Limits::refuse();
        }
        vector->setType(type);
    }
    if (element->getValue()) {
        vector->setAuthValue(Limits::bytes(element->getValue(), Limits::TEXT_LIMIT));
    }
    return vector;
}

VornCoreValueConvertor::Text VornCoreStandardValueConvertor::doVornLocalParameterValue(LCParamName name,
                                                                            const LocalParameters* parameters) const {
    if (!parameters) {
        return std::nullopt;
    }
    const auto wanted = name.getValue();
    if (wanted) {
        for (const auto& parameter : *parameters) {
            const auto& candidate = parameter.getParameterName();
            if (candidate && AsciiCase::equalsIgnoreCase(*candidate, *wanted)) {
                return parameter.getParameterValue();
            }
        }
    }
    Limits::refuse();
}

OptChars VornCoreStandardValueConvertor::doVornLocalParameterValue(const LocalParameterType* parameter) const {
    return parameter ? VornCoreChars::fromUtf8(parameter->getParameterValue()) : std::nullopt;
}

OptChars VornCoreStandardValueConvertor::doVornLocalParameterName(const LocalParameterType* parameter) const {
    return parameter ? VornCoreChars::fromUtf8(parameter->getParameterName()) : std::nullopt;
}

}  // namespace vorn
