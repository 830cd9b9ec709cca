#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/soap/MessageFields.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The security parameters of one identity ("sPar", "sParn"). The four limits hold a decimal number or
// the token "unlimited" and are written with a schema type attribute. Wire names are kept as peers
// spell them.
class SecurityParametersType {
public:
    const std::optional<std::string>& getVersion() const { return version_; }
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
    std::optional<std::int32_t> getIdLength() const { return idLength_; }
    void setIdLength(std::optional<std::int32_t> value) { idLength_ = std::move(value); }
    const std::optional<std::string>& getValidityTimeID() const { return validityTimeID_; }
    void setValidityTimeID(std::optional<std::string> value) { validityTimeID_ = std::move(value); }
    const std::optional<std::string>& getExpirationCountdownTimeID() const { return expirationCountdownTimeID_; }
    void setExpirationCountdownTimeID(std::optional<std::string> value) { expirationCountdownTimeID_ = std::move(value); }
    const std::optional<std::string>& getValidityCountID() const { return validityCountID_; }
    void setValidityCountID(std::optional<std::string> value) { validityCountID_ = std::move(value); }
    const std::optional<std::string>& getExpirationCountdownUsesID() const { return expirationCountdownUsesID_; }
    void setExpirationCountdownUsesID(std::optional<std::string> value) { expirationCountdownUsesID_ = std::move(value); }
    void setSecurityLevel(std::optional<std::string> value) { securityLevel_ = std::move(value); }
    const std::optional<std::string>& getVerificationMethodName() const { return verificationMethodName_; }
    void setVerificationMethodName(std::optional<std::string> value) { verificationMethodName_ = std::move(value); }
    const std::optional<std::string>& getHashAlgorithmName() const { return hashAlgorithmName_; }
    void setHashAlgorithmName(std::optional<std::string> value) { hashAlgorithmName_ = std::move(value); }
    const std::optional<std::string>& getAsymetricKeyAlgorthmName() const { return asymetricKeyAlgorthmName_; }
    void setAsymetricKeyAlgorthmName(std::optional<std::string> value) { asymetricKeyAlgorthmName_ = std::move(value); }
    std::optional<std::int32_t> getAsymetricKeyLength() const { return asymetricKeyLength_; }
    void setAsymetricKeyLength(std::optional<std::int32_t> value) { asymetricKeyLength_ = std::move(value); }
    const std::optional<std::string>& getSignatureAlgorithmName() const { return signatureAlgorithmName_; }
    void setSignatureAlgorithmName(std::optional<std::string> value) { signatureAlgorithmName_ = std::move(value); }
    const std::optional<std::string>& getCipherTransformationName() const { return cipherTransformationName_; }
    void setCipherTransformationName(std::optional<std::string> value) { cipherTransformationName_ = std::move(value); }
    std::optional<std::int32_t> getRandomStringLength() const { return randomStringLength_; }
    void setRandomStringLength(std::optional<std::int32_t> value) { randomStringLength_ = std::move(value); }
    std::optional<std::int32_t> getAuthKeyLength() const { return authKeyLength_; }
    void setAuthKeyLength(std::optional<std::int32_t> value) { authKeyLength_ = std::move(value); }
    void setReplicaKeyLength(std::optional<std::int32_t> value) { replicaKeyLength_ = std::move(value); }
    const std::optional<std::string>& getInitKeyAgreementAlgorithmName() const { return initKeyAgreementAlgorithmName_; }
    void setInitKeyAgreementAlgorithmName(std::optional<std::string> value) { initKeyAgreementAlgorithmName_ = std::move(value); }
    const std::optional<std::string>& getSessionCipherTransformationName() const { return sessionCipherTransformationName_; }
    void setSessionCipherTransformationName(std::optional<std::string> value) { sessionCipherTransformationName_ = std::move(value); }
    std::optional<std::int32_t> getSymetricKeyLength() const { return symetricKeyLength_; }
    void setSymetricKeyLength(std::optional<std::int32_t> value) { symetricKeyLength_ = std::move(value); }
    const std::optional<std::string>& getHmacAlgorithmName() const { return hmacAlgorithmName_; }
    void setHmacAlgorithmName(std::optional<std::string> value) { hmacAlgorithmName_ = std::move(value); }
    void setSessionKeyLength(std::optional<std::int32_t> value) { sessionKeyLength_ = std::move(value); }
    const std::optional<std::string>& getSignatureCodingName() const { return signatureCodingName_; }
    void setSignatureCodingName(std::optional<std::string> value) { signatureCodingName_ = std::move(value); }
    std::optional<std::int32_t> getAnticopyVectorLength() const { return anticopyVectorLength_; }
    const std::optional<std::string>& getEcGenParameterSpec() const { return ecGenParameterSpec_; }
    const std::optional<std::string>& getHomeVuxSpId() const { return homeVuxSpId_; }
    const std::optional<std::string>& getHomeVuxR3Uri() const { return homeVuxR3Uri_; }
    const std::optional<std::string>& getHomeVuxUserGuiUri() const { return homeVuxUserGuiUri_; }
    const std::optional<std::string>& getHomeVuxName() const { return homeVuxName_; }
    const std::optional<std::string>& getHomeVuxMode() const { return homeVuxMode_; }
    void setAnticopyVectorLength(std::optional<std::int32_t> value) { anticopyVectorLength_ = std::move(value); }
    void setEcGenParameterSpec(std::optional<std::string> value) { ecGenParameterSpec_ = std::move(value); }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;
    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<SecurityParametersType>> fields();

private:
    std::optional<std::string> version_;
    std::optional<std::int32_t> idLength_;
    std::optional<std::string> validityTimeID_;
    std::optional<std::string> expirationCountdownTimeID_;
    std::optional<std::string> validityCountID_;
    std::optional<std::string> expirationCountdownUsesID_;
    std::optional<std::string> securityLevel_;
    std::optional<std::string> verificationMethodName_;
    std::optional<std::string> hashAlgorithmName_;
    std::optional<std::string> asymetricKeyAlgorthmName_;
    std::optional<std::int32_t> asymetricKeyLength_;
    std::optional<std::string> signatureAlgorithmName_;
    std::optional<std::string> cipherTransformationName_;
    std::optional<std::int32_t> randomStringLength_;
    std::optional<std::int32_t> authKeyLength_;
    std::optional<std::string> authKeyTranportMethodName_;
    std::optional<std::int32_t> replicaKeyLength_;
    std::optional<std::string> initKeyAgreementAlgorithmName_;
    std::optional<std::string> sessionCipherTransformationName_;
    std::optional<std::int32_t> symetricKeyLength_;
    std::optional<std::string> hmacAlgorithmName_;
    std::optional<std::int32_t> sessionKeyLength_;
    std::optional<std::string> signatureCodingName_;
    std::optional<std::int32_t> anticopyVectorLength_;
    std::optional<std::string> ecGenParameterSpec_;
    std::optional<std::string> homeVuxSpId_;
    std::optional<std::string> homeVuxR3Uri_;
    std::optional<std::string> homeVuxUserGuiUri_;
    std::optional<std::string> homeVuxName_;
    std::optional<std::string> homeVuxMode_;
};

}  // namespace vorn
