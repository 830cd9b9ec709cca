#include "core/records/VornCoreSecurityProfile.h"

#include "core/convertors/VornCoreMapping.h"
#include "foundation/records/MappedObject.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

MapValue variantText(APTypeName type) {
    const auto value = type.getValue();
    return value ? MapValue(std::string(*value)) : MapValue(nullptr);
}

// The variant under the text key, else under the legacy number key. A text
// key present with a null value and no legacy number is how an unknown
// variant is written: it reads back as AP_UNKNOWN instead of failing the file.
APTypeName readVariant(const MappedObject& node, std::string_view textKey, std::string_view legacyKey) {
    std::optional<std::string> text;
    try {
        text = node.getString(textKey);
    } catch (const RuntimeException&) {
        text.reset();
    }
    if (text) {
        return APTypeName::create(std::optional<std::string_view>(*text));
    }
    const bool nullText = node.containsKey(textKey) && node.getFromMap(textKey)->isNull();
    if (nullText && !node.containsKey(legacyKey)) {
        return APTypeName::AP_UNKNOWN;
    }
    std::optional<std::int32_t> legacy;
    try {
        legacy = node.getInt(legacyKey);
    } catch (const Exception&) {
        legacy.reset();
    }
    if (!legacy) {
        unsupported();
    }
    return APTypeName::create(*legacy);
}

}  // namespace

void VornCoreSecurityProfile::incrementValidityCount() {
    validityCount_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(validityCount_) - 1u);
}

void VornCoreSecurityProfile::map(MappedObject& node) const {
    node.add("securityProfileName", securityProfileName_);
    node.add("validityTimeId", validityTime_);
    node.add("orangeTimeId", orangeTime_);
    node.add("validityCountId", validityCount_);
    node.add("orangeCountId", orangeCount_);
    if (verificationMethod_) {
        node.add("verificationMethodString", variantText(*verificationMethod_));
    }
    node.add("hashAlgorithmName", hashAlgorithm_);
    node.add("asymetricKeyAlgorthmName", asymetricKeyAlgorithm_);
    node.add("asymetricKeyLenght", asymetricKeySize_);
    node.add("signatureAlgorithmName", signatureAlgorithm_);
    node.add("cipherTransformationName", cipherTransformation_);
    node.add("randomStringLenght", randomStringLength_);
    node.add("idLenght", identificatorLength_);
    node.add("sharedSecretLenght", secretInfoLength_);
    node.add("methodIndexString", variantText(methodIndex_));
    node.add("authKeyLength", authKeyLength_);
    node.add("initKeyAgreementAlgorithmName", initKeyAgreementAlgorithmName_);
    node.add("sessionCipherTransformationName", sessionCipherTransformationName_);
    node.add("symetricKeyLength", symetricKeyLength_);
    node.add("hmacAlgorithmName", hmacAlgorithmName_);
    node.add("signatureCodingName", signatureCodingName_);
    node.add("anticopyVectorLength", anticopyVectorLength_);
    node.add("eCGenParameterSpec", eCGenParameterSpec_);
    if (homeVuxMode_) {
        node.add("homeVuxModeString", std::string(*homeVuxMode_->getValue()));
    }
    node.add("homeVuxSpid", homeVuxSpid_);
    node.add("homeVuxR3Url", homeVuxR3Url_);
    node.add("homeVuxGuiUrl", homeVuxGuiUrl_);
    node.add("homeVuxName", homeVuxName_);
}

void VornCoreSecurityProfile::unmap(const MappedObject& node) {
    securityProfileName_ = node.getString("securityProfileName", securityProfileName_);
    validityTime_ = VornCoreMapping::requireLong(node, "validityTimeId", validityTime_);
    orangeTime_ = VornCoreMapping::requireLong(node, "orangeTimeId", orangeTime_);
    validityCount_ = VornCoreMapping::requireInt(node, "validityCountId", validityCount_);
    orangeCount_ = VornCoreMapping::requireInt(node, "orangeCountId", orangeCount_);
    verificationMethod_ = readVariant(node, "verificationMethodString", "verificationMethod");
    hashAlgorithm_ = node.getString("hashAlgorithmName", hashAlgorithm_);
    asymetricKeyAlgorithm_ = node.getString("asymetricKeyAlgorthmName", asymetricKeyAlgorithm_);
    asymetricKeySize_ = VornCoreMapping::requireInt(node, "asymetricKeyLenght", asymetricKeySize_);
    signatureAlgorithm_ = node.getString("signatureAlgorithmName", signatureAlgorithm_);
    cipherTransformation_ = node.getString("cipherTransformationName", cipherTransformation_);
    randomStringLength_ = VornCoreMapping::requireInt(node, "randomStringLenght", randomStringLength_);
    identificatorLength_ = VornCoreMapping::requireInt(node, "idLenght", identificatorLength_);
    secretInfoLength_ = VornCoreMapping::requireInt(node, "sharedSecretLenght", secretInfoLength_);
    methodIndex_ = readVariant(node, "methodIndexString", "methodIndex");
    // Profiles stored before the key existed: the key size stands in.
    authKeyLength_ = VornCoreMapping::requireInt(node, "authKeyLength", asymetricKeySize_);
    initKeyAgreementAlgorithmName_ = node.getString("initKeyAgreementAlgorithmName", initKeyAgreementAlgorithmName_);
    sessionCipherTransformationName_ =
        node.getString("sessionCipherTransformationName", sessionCipherTransformationName_);
    symetricKeyLength_ = VornCoreMapping::requireInt(node, "symetricKeyLength", symetricKeyLength_);
    hmacAlgorithmName_ = node.getString("hmacAlgorithmName", hmacAlgorithmName_);
    signatureCodingName_ = node.getString("signatureCodingName", signatureCodingName_);
    anticopyVectorLength_ = VornCoreMapping::requireInt(node, "anticopyVectorLength", anticopyVectorLength_);
    eCGenParameterSpec_ = node.getString("eCGenParameterSpec", eCGenParameterSpec_);
    const auto mode = node.getString("homeVuxModeString", std::nullopt);
    homeVuxMode_ = mode ? HomeVuxMode::create(std::optional<std::string_view>(*mode))
                        : HomeVuxMode(HomeVuxMode::HOME_VUX_MODE_NONE);
    homeVuxSpid_ = node.getString("homeVuxSpid", homeVuxSpid_);
    homeVuxR3Url_ = node.getString("homeVuxR3Url", homeVuxR3Url_);
    homeVuxGuiUrl_ = node.getString("homeVuxGuiUrl", homeVuxGuiUrl_);
    homeVuxName_ = node.getString("homeVuxName", homeVuxName_);
}

}  // namespace vorn
