#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/records/VornCoreExtObjectAccessRightRecord.h"
#include "foundation/records/Mapable.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {

// The stored profile of one extension object: its type, algorithm names,
// execute rights, local-factor and off-line settings.
class VornCoreExtObjectProfile : public Mapable {
public:
    using Text = std::optional<std::string>;

    const std::optional<EOPTypeName>& getExtObjectType() const { return extObjectType_; }
    void setExtObjectType(std::optional<EOPTypeName> v) { extObjectType_ = std::move(v); }
    const Text& getAsymetricKeyAlgorithm() const { return asymetricKeyAlgorithm_; }
    void setAsymetricKeyAlgorithm(Text v) { asymetricKeyAlgorithm_ = std::move(v); }
    std::int32_t getAsymetricKeySize() const { return asymetricKeySize_; }
    void setAsymetricKeySize(std::int32_t v) { asymetricKeySize_ = v; }
    const Text& getSignatureAlgorithm() const { return signatureAlgorithm_; }
    void setSignatureAlgorithm(Text v) { signatureAlgorithm_ = std::move(v); }
    const Text& getHashAlgorithm() const { return hashAlgorithm_; }
    void setHashAlgorithm(Text v) { hashAlgorithm_ = std::move(v); }
    const Text& getSignatureCodingName() const { return signatureCodingName_; }
    void setSignatureCodingName(Text v) { signatureCodingName_ = std::move(v); }
    std::int32_t getLfLockDelay() const { return lfLockDelay_; }
    void setLfLockDelay(std::int32_t v) { lfLockDelay_ = v; }
    std::int32_t getLfLockBundleCount() const { return lfLockBundleCount_; }
    void setLfLockBundleCount(std::int32_t v) { lfLockBundleCount_ = v; }
    std::int32_t getLfBufferTime() const { return lfBufferTime_; }
    void setLfBufferTime(std::int32_t v) { lfBufferTime_ = v; }
    bool isLocalFactorBufferRefreshEnabled() const { return localFactorBufferRefreshEnabled_; }
    void setLocalFactorBufferRefreshEnabled(bool v) { localFactorBufferRefreshEnabled_ = v; }
    std::int32_t getOffLineOTPdigitsNumber() const { return offLineOTPdigitsNumber_; }
    void setOffLineOTPdigitsNumber(std::int32_t v) { offLineOTPdigitsNumber_ = v; }
    std::int32_t getOffLineOTPtruncationOffset() const { return offLineOTPtruncationOffset_; }
    void setOffLineOTPtruncationOffset(std::int32_t v) { offLineOTPtruncationOffset_ = v; }
    std::int32_t getOffLineOTPtimeStepLength() const { return offLineOTPtimeStepLength_; }
    void setOffLineOTPtimeStepLength(std::int32_t v) { offLineOTPtimeStepLength_ = v; }
    bool isOffLineOTPaddChecksum() const { return offLineOTPaddChecksum_; }
    void setOffLineOTPaddChecksum(bool v) { offLineOTPaddChecksum_ = v; }
    bool isOffLineChallengeOtpEnabled() const { return offLineChallengeOtpEnabled_; }
    void setOffLineChallengeOtpEnabled(bool v) { offLineChallengeOtpEnabled_ = v; }
    bool isOffLineGuiOtpEnabled() const { return offLineGuiOtpEnabled_; }
    void setOffLineGuiOtpEnabled(bool v) { offLineGuiOtpEnabled_ = v; }
    const Text& getOffLineReferenceHmacAlgorithmName() const { return offLineReferenceHmacAlgorithmName_; }
    void setOffLineReferenceHmacAlgorithmName(Text v) { offLineReferenceHmacAlgorithmName_ = std::move(v); }
    const Text& getOffLineReferenceCodingName() const { return offLineReferenceCodingName_; }
    void setOffLineReferenceCodingName(Text v) { offLineReferenceCodingName_ = std::move(v); }
    std::int32_t getOffLineOTPcharNumber() const { return offLineOTPcharNumber_; }
    void setOffLineOTPcharNumber(std::int32_t v) { offLineOTPcharNumber_ = v; }
    std::int32_t getOffLineHardwareCheckOTPdigitsNumber() const { return offLineHardwareCheckOTPdigitsNumber_; }
    void setOffLineHardwareCheckOTPdigitsNumber(std::int32_t v) { offLineHardwareCheckOTPdigitsNumber_ = v; }
    std::int32_t getOffLineHardwareCheckOTPtruncationOffset() const { return offLineHardwareCheckOTPtruncationOffset_; }
    void setOffLineHardwareCheckOTPtruncationOffset(std::int32_t v) { offLineHardwareCheckOTPtruncationOffset_ = v; }
    bool isOffLineHardwareCheckOTPaddChecksum() const { return offLineHardwareCheckOTPaddChecksum_; }
    void setOffLineHardwareCheckOTPaddChecksum(bool v) { offLineHardwareCheckOTPaddChecksum_ = v; }
    std::int32_t getOffLineHardwareCheckOTPcharNumber() const { return offLineHardwareCheckOTPcharNumber_; }
    void setOffLineHardwareCheckOTPcharNumber(std::int32_t v) { offLineHardwareCheckOTPcharNumber_ = v; }
    const Text& getOffLineLocalEncryptionAlgorithm() const { return offLineLocalEncryptionAlgorithm_; }
    void setOffLineLocalEncryptionAlgorithm(Text v) { offLineLocalEncryptionAlgorithm_ = std::move(v); }
    std::int32_t getOffLineLocalEncryptionKeyLength() const { return offLineLocalEncryptionKeyLength_; }
    void setOffLineLocalEncryptionKeyLength(std::int32_t v) { offLineLocalEncryptionKeyLength_ = v; }
    const Text& getOffLineTransactionTemplate() const { return offLineTransactionTemplate_; }
    void setOffLineTransactionTemplate(Text v) { offLineTransactionTemplate_ = std::move(v); }
    const Text& getLocalFactorHmacAlgorithm() const { return localFactorHmacAlgorithm_; }
    void setLocalFactorHmacAlgorithm(Text v) { localFactorHmacAlgorithm_ = std::move(v); }
    const Text& getLocalFactorCoding() const { return localFactorCoding_; }
    void setLocalFactorCoding(Text v) { localFactorCoding_ = std::move(v); }
    const Text& getLocalFactorEncryptionAlgorithm() const { return localFactorEncryptionAlgorithm_; }
    void setLocalFactorEncryptionAlgorithm(Text v) { localFactorEncryptionAlgorithm_ = std::move(v); }
    std::int32_t getLocalFactorEncryptionKeyLength() const { return localFactorEncryptionKeyLength_; }
    void setLocalFactorEncryptionKeyLength(std::int32_t v) { localFactorEncryptionKeyLength_ = v; }
    const Text& getCipherTransformationName() const { return cipherTransformationName_; }
    void setCipherTransformationName(Text v) { cipherTransformationName_ = std::move(v); }

    const std::vector<std::shared_ptr<VornCoreExtObjectAccessRightRecord>>& getEnabledRights() const { return enabledRight_; }

    // Execute rights: a server right admits the provider for the method.
    void addObjectExecuteRight(const OptChars& spid, VornObjectMethod method);
    void setObjectLocalExecuteRight(const OptChars& localIndex, VornObjectMethod method);
    // Removes every local right of that local index and local-input method; true when one went.
    bool deleteObjectLocalExecuteRight(const OptChars& localIndex, VornObjectMethod method);
    std::int32_t locateObjectExecuteRight(const OptChars& spid, VornObjectMethod method) const;
    bool isObjectExecuteRight(const OptChars& spid, VornObjectMethod method) const;
    void deleteObjectExecuteRight(const OptChars& spid, VornObjectMethod method);
    OptChars getSpidOfObjectExecuteRight(std::int32_t position) const;
    VornObjectMethod getMethodOfObjectExecuteRight(std::int32_t position) const;

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    std::optional<EOPTypeName> extObjectType_;
    Text asymetricKeyAlgorithm_;
    std::int32_t asymetricKeySize_ = 0;
    Text signatureAlgorithm_;
    Text hashAlgorithm_;
    std::int64_t orangeTimeCertificate_ = 0;
    std::vector<std::shared_ptr<VornCoreExtObjectAccessRightRecord>> enabledRight_;
    Text signatureCodingName_;
    std::int32_t lfLockDelay_ = 0;
    std::int32_t lfLockBundleCount_ = 0;
    std::int32_t lfBufferTime_ = 0;
    bool localFactorBufferRefreshEnabled_ = false;
    std::int32_t offLineOTPdigitsNumber_ = 0;
    std::int32_t offLineOTPtruncationOffset_ = 0;
    std::int32_t offLineOTPtimeStepLength_ = 0;
    bool offLineOTPaddChecksum_ = false;
    bool offLineChallengeOtpEnabled_ = false;
    bool offLineGuiOtpEnabled_ = false;
    Text offLineReferenceHmacAlgorithmName_ = std::string("HmacSHA256");
    Text offLineReferenceCodingName_ = std::string("UTF-8");
    std::int32_t offLineOTPcharNumber_ = 0;
    std::int32_t offLineHardwareCheckOTPdigitsNumber_ = 0;
    std::int32_t offLineHardwareCheckOTPtruncationOffset_ = 0;
    bool offLineHardwareCheckOTPaddChecksum_ = false;
    std::int32_t offLineHardwareCheckOTPcharNumber_ = 0;
    Text offLineLocalEncryptionAlgorithm_ = std::string("AES/CBC/NoPadding");
    std::int32_t offLineLocalEncryptionKeyLength_ = 128;
    Text offLineTransactionTemplate_ = std::string("");
    Text localFactorHmacAlgorithm_ = std::string("HmacSHA256");
    Text localFactorCoding_ = std::string("UTF-8");
    Text localFactorEncryptionAlgorithm_ = std::string("AES/CBC/NoPadding");
    std::int32_t localFactorEncryptionKeyLength_ = 128;
    Text cipherTransformationName_;
};

}  // namespace vorn
