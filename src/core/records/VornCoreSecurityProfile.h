#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "crypto/keys/CryptoProfile.h"
#include "foundation/records/Mapable.h"
#include "vocabulary/protocol/APTypeName.h"
#include "vocabulary/protocol/HomeVuxMode.h"

namespace vorn {

// The security parameters negotiated for one identity: algorithm names,
// lengths, validity limits, protocol variant and home server.
class VornCoreSecurityProfile : public Mapable, public CryptoProfile {
public:
    static constexpr std::int64_t UNLIMITED_TIME = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int32_t UNLIMITED_COUNT = std::numeric_limits<std::int32_t>::max();

    using Text = std::optional<std::string>;

    VornCoreSecurityProfile() = default;

    Text getSecurityProfileName() const { return securityProfileName_; }
    void setSecurityProfileName(Text v) { securityProfileName_ = std::move(v); }
    std::int64_t getValidityTime() const { return validityTime_; }
    void setValidityTime(std::int64_t v) { validityTime_ = v; }
    std::int64_t getOrangeTime() const { return orangeTime_; }
    void setOrangeTime(std::int64_t v) { orangeTime_ = v; }
    std::int32_t getValidityCount() const { return validityCount_; }
    void setValidityCount(std::int32_t v) { validityCount_ = v; }
    std::int32_t getOrangeCount() const { return orangeCount_; }
    void setOrangeCount(std::int32_t v) { orangeCount_ = v; }
    const std::optional<APTypeName>& getVerificationMethod() const { return verificationMethod_; }
    void setVerificationMethod(std::optional<APTypeName> v) { verificationMethod_ = v; }
    Text getHashAlgorithm() const { return hashAlgorithm_; }
    void setHashAlgorithm(Text v) { hashAlgorithm_ = std::move(v); }
    Text getAsymetricKeyAlgorithm() const override { return asymetricKeyAlgorithm_; }
    void setAsymetricKeyAlgorithm(Text v) { asymetricKeyAlgorithm_ = std::move(v); }
    std::int32_t getAsymetricKeySize() const override { return asymetricKeySize_; }
    void setAsymetricKeySize(std::int32_t v) { asymetricKeySize_ = v; }
    Text getSignatureAlgorithm() const { return signatureAlgorithm_; }
    void setSignatureAlgorithm(Text v) { signatureAlgorithm_ = std::move(v); }
    Text getCipherTransformation() const { return cipherTransformation_; }
    void setCipherTransformation(Text v) { cipherTransformation_ = std::move(v); }
    std::int32_t getRandomStringLength() const { return randomStringLength_; }
    void setRandomStringLength(std::int32_t v) { randomStringLength_ = v; }
    std::int32_t getIdentificatorLength() const { return identificatorLength_; }
    void setIdentificatorLength(std::int32_t v) { identificatorLength_ = v; }
    std::int32_t getSecretInfoLength() const { return secretInfoLength_; }
    void setSecretInfoLength(std::int32_t v) { secretInfoLength_ = v; }
    APTypeName getMethodIndex() const { return methodIndex_; }
    void setMethodIndex(APTypeName v) { methodIndex_ = v; }
    std::int32_t getAuthKeyLength() const { return authKeyLength_; }
    void setAuthKeyLength(std::int32_t v) { authKeyLength_ = v; }
    Text getInitKeyAgreementAlgorithmName() const override { return initKeyAgreementAlgorithmName_; }
    void setInitKeyAgreementAlgorithmName(Text v) { initKeyAgreementAlgorithmName_ = std::move(v); }
    Text getSessionCipherTransformationName() const { return sessionCipherTransformationName_; }
    void setSessionCipherTransformationName(Text v) { sessionCipherTransformationName_ = std::move(v); }
    std::int32_t getSymetricKeyLength() const { return symetricKeyLength_; }
    void setSymetricKeyLength(std::int32_t v) { symetricKeyLength_ = v; }
    Text getHmacAlgorithmName() const { return hmacAlgorithmName_; }
    void setHmacAlgorithmName(Text v) { hmacAlgorithmName_ = std::move(v); }
    Text getSignatureCodingName() const { return signatureCodingName_; }
    void setSignatureCodingName(Text v) { signatureCodingName_ = std::move(v); }
    std::int32_t getAnticopyVectorLength() const { return anticopyVectorLength_; }
    void setAnticopyVectorLength(std::int32_t v) { anticopyVectorLength_ = v; }
    Text getECGenParameterSpec() const override { return eCGenParameterSpec_; }
    void setECGenParameterSpec(Text v) { eCGenParameterSpec_ = std::move(v); }
    Text getHomeVuxSpid() const { return homeVuxSpid_; }
    void setHomeVuxSpid(Text v) { homeVuxSpid_ = std::move(v); }
    Text getHomeVuxR3Url() const { return homeVuxR3Url_; }
    void setHomeVuxR3Url(Text v) { homeVuxR3Url_ = std::move(v); }
    Text getHomeVuxGuiUrl() const { return homeVuxGuiUrl_; }
    void setHomeVuxGuiUrl(Text v) { homeVuxGuiUrl_ = std::move(v); }
    Text getHomeVuxName() const { return homeVuxName_; }
    void setHomeVuxName(Text v) { homeVuxName_ = std::move(v); }
    const std::optional<HomeVuxMode>& getHomeVuxMode() const { return homeVuxMode_; }
    void setHomeVuxMode(std::optional<HomeVuxMode> v) { homeVuxMode_ = v; }

    // One use of the identity; the caller skips it for the unlimited count.
    void incrementValidityCount();

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    Text securityProfileName_;
    std::int64_t validityTime_ = 0;
    std::int64_t orangeTime_ = 0;
    std::int32_t validityCount_ = 0;
    std::int32_t orangeCount_ = 0;
    std::optional<APTypeName> verificationMethod_ = APTypeName::AP_4_UKP;
    Text hashAlgorithm_;
    Text asymetricKeyAlgorithm_;
    std::int32_t asymetricKeySize_ = 0;
    Text signatureAlgorithm_;
    Text cipherTransformation_;
    std::int32_t randomStringLength_ = 0;
    std::int32_t identificatorLength_ = 0;
    std::int32_t secretInfoLength_ = 0;
    APTypeName methodIndex_ = APTypeName::AP_4_UKP;
    std::int32_t authKeyLength_ = 0;
    Text initKeyAgreementAlgorithmName_;
    Text sessionCipherTransformationName_;
    std::int32_t symetricKeyLength_ = 0;
    Text hmacAlgorithmName_;
    Text signatureCodingName_;
    std::int32_t anticopyVectorLength_ = 0;
    Text eCGenParameterSpec_ = std::string();
    Text homeVuxSpid_;
    Text homeVuxR3Url_;
    Text homeVuxGuiUrl_;
    Text homeVuxName_;
    std::optional<HomeVuxMode> homeVuxMode_;
};

}  // namespace vorn
