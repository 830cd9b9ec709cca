#include "protocol/messages/parts/SecurityParametersType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> SecurityParametersType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

void SecurityParametersType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<SecurityParametersType>> SecurityParametersType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&SecurityParametersType::version_>("version"),
        MessageFields::field<&SecurityParametersType::idLength_>("idLength"),
        MessageFields::limit<&SecurityParametersType::validityTimeID_, FieldKind::LIMIT_TIME>("validityTimeID"),
        MessageFields::limit<&SecurityParametersType::expirationCountdownTimeID_, FieldKind::LIMIT_TIME>("expirationCountdownTimeID"),
        MessageFields::limit<&SecurityParametersType::validityCountID_, FieldKind::LIMIT_COUNT>("validityCountID"),
        MessageFields::limit<&SecurityParametersType::expirationCountdownUsesID_, FieldKind::LIMIT_COUNT>("expirationCountdownUsesID"),
        MessageFields::field<&SecurityParametersType::securityLevel_>("securityLevel"),
        MessageFields::field<&SecurityParametersType::verificationMethodName_>("verificationMethodName"),
        MessageFields::field<&SecurityParametersType::hashAlgorithmName_>("hashAlgorithmName"),
        MessageFields::field<&SecurityParametersType::asymetricKeyAlgorthmName_>("asymetricKeyAlgorthmName"),
        MessageFields::field<&SecurityParametersType::asymetricKeyLength_>("asymetricKeyLength"),
        MessageFields::field<&SecurityParametersType::signatureAlgorithmName_>("signatureAlgorithmName"),
        MessageFields::field<&SecurityParametersType::cipherTransformationName_>("cipherTransformationName"),
        MessageFields::field<&SecurityParametersType::randomStringLength_>("randomStringLength"),
        MessageFields::field<&SecurityParametersType::authKeyLength_>("authKeyLength"),
        MessageFields::field<&SecurityParametersType::authKeyTranportMethodName_>("authKeyTranportMethodName"),
        MessageFields::field<&SecurityParametersType::replicaKeyLength_>("replicaKeyLength"),
        MessageFields::field<&SecurityParametersType::initKeyAgreementAlgorithmName_>("initKeyAgreementAlgorithmName"),
        MessageFields::field<&SecurityParametersType::sessionCipherTransformationName_>("sessionCipherTransformationName"),
        MessageFields::field<&SecurityParametersType::symetricKeyLength_>("symetricKeyLength"),
        MessageFields::field<&SecurityParametersType::hmacAlgorithmName_>("hmacAlgorithmName"),
        MessageFields::field<&SecurityParametersType::sessionKeyLength_>("sessionKeyLength"),
        MessageFields::field<&SecurityParametersType::signatureCodingName_>("signatureCodingName"),
        MessageFields::field<&SecurityParametersType::anticopyVectorLength_>("anticopyVectorLength"),
        MessageFields::field<&SecurityParametersType::ecGenParameterSpec_>("ecGenParameterSpec"),
        MessageFields::field<&SecurityParametersType::homeVuxSpId_>("homeVuxSpId"),
        MessageFields::field<&SecurityParametersType::homeVuxR3Uri_>("homeVuxR3Uri"),
        MessageFields::field<&SecurityParametersType::homeVuxUserGuiUri_>("homeVuxUserGuiUri"),
        MessageFields::field<&SecurityParametersType::homeVuxName_>("homeVuxName"),
        MessageFields::field<&SecurityParametersType::homeVuxMode_>("homeVuxMode"),
    };
    static_assert(kFields.size() == 30);
    return kFields;
}

}  // namespace vorn
