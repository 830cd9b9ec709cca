#include "core/records/VornCoreExtObjectProfile.h"

#include "core/convertors/VornCoreMapping.h"
#include "foundation/records/MappedObject.h"
#include "foundation/text/URLEncoder.h"

namespace vorn {

namespace {

constexpr char16_t kWildcard = u'*';

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The right's provider admits the requester: equal ignoring case, the
// wildcard, or equal character for character.
bool admits(const OptChars& rightSpid, const OptChars& requester) {
    if (VornCoreChars::equalsIgnoreCase(rightSpid, requester)) {
        return true;
    }
    if (rightSpid && rightSpid->size() == 1 && (*rightSpid)[0] == kWildcard) {
        return true;
    }
    return VornCoreChars::areEqual(rightSpid, requester);
}

}  // namespace

void VornCoreExtObjectProfile::addObjectExecuteRight(const OptChars& spid, VornObjectMethod method) {
    auto right = std::make_shared<VornCoreExtObjectAccessRightRecord>();
    right->setEnabledSpid(spid);
    right->setEnabledMethod(method);
    enabledRight_.push_back(std::move(right));
}

void VornCoreExtObjectProfile::setObjectLocalExecuteRight(const OptChars& localIndex, VornObjectMethod method) {
    auto right = std::make_shared<VornCoreExtObjectAccessRightRecord>();
    right->setLocalIndex(localIndex);
    right->setLocalInputObjectMethod(method);
    enabledRight_.push_back(std::move(right));
}

bool VornCoreExtObjectProfile::deleteObjectLocalExecuteRight(const OptChars& localIndex, VornObjectMethod method) {
    const auto before = enabledRight_.size();
    std::erase_if(enabledRight_, [&](const std::shared_ptr<VornCoreExtObjectAccessRightRecord>& right) {
        return right && right->getLocalIndex() && right->getLocalIndex() == localIndex &&
               right->getLocalInputObjectMethod() == method;
    });
    return enabledRight_.size() != before;
}

std::int32_t VornCoreExtObjectProfile::locateObjectExecuteRight(const OptChars& spid, VornObjectMethod method) const {
    for (std::size_t i = 0; i < enabledRight_.size(); ++i) {
        const auto& right = enabledRight_[i];
        if (right && right->getEnabledMethod() == method && admits(right->getEnabledSpid(), spid)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

bool VornCoreExtObjectProfile::isObjectExecuteRight(const OptChars& spid, VornObjectMethod method) const {
    return locateObjectExecuteRight(spid, method) >= 0;
}

void VornCoreExtObjectProfile::deleteObjectExecuteRight(const OptChars& spid, VornObjectMethod method) {
    const auto pos = locateObjectExecuteRight(spid, method);
    if (pos >= 0) {
        enabledRight_.erase(enabledRight_.begin() + pos);
    }
}

OptChars VornCoreExtObjectProfile::getSpidOfObjectExecuteRight(std::int32_t position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= enabledRight_.size()) {
        return std::nullopt;
    }
    return enabledRight_[static_cast<std::size_t>(position)]->getEnabledSpid();
}

VornObjectMethod VornCoreExtObjectProfile::getMethodOfObjectExecuteRight(std::int32_t position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= enabledRight_.size()) {
        return VornObjectMethod::VOM_UNKNOWN;
    }
    return enabledRight_[static_cast<std::size_t>(position)]->getEnabledMethod();
}

void VornCoreExtObjectProfile::map(MappedObject& node) const {
    node.add("extObjectTypeString", extObjectType_ && extObjectType_->getValue() ? MapValue(std::string(*extObjectType_->getValue())) : MapValue(nullptr));
    node.add("asymetricKeyAlgorithmName", asymetricKeyAlgorithm_);
    node.add("asymetricKeyLenght", asymetricKeySize_);
    node.add("signatureAlgorithmName", signatureAlgorithm_);
    node.add("hashAlgorithmName", hashAlgorithm_);
    node.add("orangeTimeCertificate", orangeTimeCertificate_);
    node.add("enabledRight", VornCoreMapping::listValue(enabledRight_));
    node.add("signatureCodingName", signatureCodingName_);
    node.add("localFactorLockDelay", lfLockDelay_);
    node.add("localFactorLockBundleCount", lfLockBundleCount_);
    node.add("localFactorBufferTime", lfBufferTime_);
    node.add("localFactorBufferRefreshEnabled", localFactorBufferRefreshEnabled_);
    node.add("offLineOTPdigitsNumber", offLineOTPdigitsNumber_);
    node.add("offLineOTPtruncationOffset", offLineOTPtruncationOffset_);
    node.add("offLineOTPtimeStepLength", offLineOTPtimeStepLength_);
    node.add("offLineOTPaddChecksum", offLineOTPaddChecksum_);
    node.add("offLineChallengeOtpEnabled", offLineChallengeOtpEnabled_);
    node.add("offLineGuiOtpEnabled", offLineGuiOtpEnabled_);
    node.add("offLineReferenceHmacAlgorithmName", offLineReferenceHmacAlgorithmName_);
    node.add("offLineReferenceCodingName", offLineReferenceCodingName_);
    node.add("offLineOTPcharNumber", offLineOTPcharNumber_);
    node.add("offLineHardwareCheckOTPdigitsNumber", offLineHardwareCheckOTPdigitsNumber_);
    node.add("offLineHardwareCheckOTPtruncationOffset", offLineHardwareCheckOTPtruncationOffset_);
    node.add("offLineHardwareCheckOTPaddChecksum", offLineHardwareCheckOTPaddChecksum_);
    node.add("offLineHardwareCheckOTPcharNumber", offLineHardwareCheckOTPcharNumber_);
    node.add("offLineLocalEncryptionAlgorithm", offLineLocalEncryptionAlgorithm_);
    node.add("offLineLocalEncryptionKeyLength", offLineLocalEncryptionKeyLength_);
    // The template text is kept percent-encoded in the stored form.
    node.add("offLineTransactionTemplate", offLineTransactionTemplate_
                                               ? MapValue(URLEncoder::encode(*offLineTransactionTemplate_))
                                               : MapValue(nullptr));
    node.add("localFactorHmacAlgorithm", localFactorHmacAlgorithm_);
    node.add("localFactorCoding", localFactorCoding_);
    node.add("localFactorEncryptionAlgorithm", localFactorEncryptionAlgorithm_);
    node.add("localFactorEncryptionKeyLength", localFactorEncryptionKeyLength_);
    node.add("cipherTransformationName", cipherTransformationName_);
}

void VornCoreExtObjectProfile::unmap(const MappedObject& node) {
    extObjectType_ = VornCoreMapping::readConstant<EOPTypeName>(node, "extObjectTypeString", "extObjectType");
    asymetricKeyAlgorithm_ = node.getString("asymetricKeyAlgorithmName", asymetricKeyAlgorithm_);
    asymetricKeySize_ = VornCoreMapping::requireInt(node, "asymetricKeyLenght", asymetricKeySize_);
    signatureAlgorithm_ = node.getString("signatureAlgorithmName", signatureAlgorithm_);
    hashAlgorithm_ = node.getString("hashAlgorithmName", hashAlgorithm_);
    orangeTimeCertificate_ = VornCoreMapping::requireLong(node, "orangeTimeCertificate", orangeTimeCertificate_);
    if (auto rights = VornCoreMapping::readList<VornCoreExtObjectAccessRightRecord>(node, "enabledRight", enabledRight_)) {
        enabledRight_ = std::move(*rights);
    } else {
        enabledRight_.clear();
    }
    signatureCodingName_ = node.getString("signatureCodingName", signatureCodingName_);
    lfLockDelay_ = VornCoreMapping::requireInt(node, "localFactorLockDelay", lfLockDelay_);
    lfLockBundleCount_ = VornCoreMapping::requireInt(node, "localFactorLockBundleCount", lfLockBundleCount_);
    lfBufferTime_ = VornCoreMapping::requireInt(node, "localFactorBufferTime", lfBufferTime_);
    localFactorBufferRefreshEnabled_ = VornCoreMapping::requireBoolean(node, "localFactorBufferRefreshEnabled", localFactorBufferRefreshEnabled_);
    offLineOTPdigitsNumber_ = VornCoreMapping::requireInt(node, "offLineOTPdigitsNumber", offLineOTPdigitsNumber_);
    offLineOTPtruncationOffset_ = VornCoreMapping::requireInt(node, "offLineOTPtruncationOffset", offLineOTPtruncationOffset_);
    offLineOTPtimeStepLength_ = VornCoreMapping::requireInt(node, "offLineOTPtimeStepLength", offLineOTPtimeStepLength_);
    offLineOTPaddChecksum_ = VornCoreMapping::requireBoolean(node, "offLineOTPaddChecksum", offLineOTPaddChecksum_);
    offLineChallengeOtpEnabled_ = VornCoreMapping::requireBoolean(node, "offLineChallengeOtpEnabled", offLineChallengeOtpEnabled_);
    offLineGuiOtpEnabled_ = VornCoreMapping::requireBoolean(node, "offLineGuiOtpEnabled", offLineGuiOtpEnabled_);
    offLineReferenceHmacAlgorithmName_ = node.getString("offLineReferenceHmacAlgorithmName", offLineReferenceHmacAlgorithmName_);
    offLineReferenceCodingName_ = node.getString("offLineReferenceCodingName", offLineReferenceCodingName_);
    offLineOTPcharNumber_ = VornCoreMapping::requireInt(node, "offLineOTPcharNumber", offLineOTPcharNumber_);
    offLineHardwareCheckOTPdigitsNumber_ = VornCoreMapping::requireInt(node, "offLineHardwareCheckOTPdigitsNumber", offLineHardwareCheckOTPdigitsNumber_);
    offLineHardwareCheckOTPtruncationOffset_ = VornCoreMapping::requireInt(node, "offLineHardwareCheckOTPtruncationOffset", offLineHardwareCheckOTPtruncationOffset_);
    offLineHardwareCheckOTPaddChecksum_ = VornCoreMapping::requireBoolean(node, "offLineHardwareCheckOTPaddChecksum", offLineHardwareCheckOTPaddChecksum_);
    offLineHardwareCheckOTPcharNumber_ = VornCoreMapping::requireInt(node, "offLineHardwareCheckOTPcharNumber", offLineHardwareCheckOTPcharNumber_);
    offLineLocalEncryptionAlgorithm_ = node.getString("offLineLocalEncryptionAlgorithm", offLineLocalEncryptionAlgorithm_);
    offLineLocalEncryptionKeyLength_ = VornCoreMapping::requireInt(node, "offLineLocalEncryptionKeyLength", offLineLocalEncryptionKeyLength_);
    if (node.containsKey("offLineTransactionTemplate")) {
        const auto text = node.getString("offLineTransactionTemplate");
        offLineTransactionTemplate_ = text ? std::optional<std::string>(percentDecode(*text)) : std::nullopt;
    }
    localFactorHmacAlgorithm_ = node.getString("localFactorHmacAlgorithm", localFactorHmacAlgorithm_);
    localFactorCoding_ = node.getString("localFactorCoding", localFactorCoding_);
    localFactorEncryptionAlgorithm_ = node.getString("localFactorEncryptionAlgorithm", localFactorEncryptionAlgorithm_);
    localFactorEncryptionKeyLength_ = VornCoreMapping::requireInt(node, "localFactorEncryptionKeyLength", localFactorEncryptionKeyLength_);
    cipherTransformationName_ = node.getString("cipherTransformationName", cipherTransformationName_);
}

}  // namespace vorn
