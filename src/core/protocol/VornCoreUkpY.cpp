#include "core/protocol/VornCoreUkpY.h"

#include <algorithm>

#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/protocol/VornCoreTextCoding.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/protocol/ISLType.h"

namespace vorn {

namespace {

constexpr std::string_view kUnlimited = "unlimited";

std::string codingOf(const VornCoreSecurityProfile& coding) { return coding.getSignatureCodingName().value_or(""); }

}  // namespace

VornCoreUkpY::~VornCoreUkpY() { SecureBytes::wipe(y_); }

void VornCoreUkpY::appendBytes(std::span<const std::uint8_t> bytes) {
    // Keys go into some transcripts (the binding's digest): a full buffer is
    // moved into a larger one by hand, so that the old one goes wiped.
    if (y_.size() + bytes.size() > y_.capacity()) {
        Bytes larger;
        larger.reserve(std::max(2 * y_.capacity(), y_.size() + bytes.size()));
        larger.insert(larger.end(), y_.begin(), y_.end());
        SecureBytes::wipe(y_);
        y_.swap(larger);
    }
    y_.insert(y_.end(), bytes.begin(), bytes.end());
}

void VornCoreUkpY::append(std::string_view text, std::string_view codingName) {
    const Bytes bytes = VornCoreTextCoding::encode(text, codingName);
    appendBytes(bytes);
}

void VornCoreUkpY::appendUpper(const std::optional<std::string>& text, std::string_view codingName) {
    if (text) {
        append(VornCoreTextCoding::toUpperCase(*text), codingName);
    }
}

void VornCoreUkpY::appendNumber(std::int64_t value, std::string_view codingName) {
    append(std::to_string(value), codingName);
}

VornCoreUkpY& VornCoreUkpY::update(const OptBytes& data) {
    if (data) {
        appendBytes(*data);
    }
    return *this;
}

VornCoreUkpY& VornCoreUkpY::update(std::string_view text, const VornCoreSecurityProfile& coding) {
    append(text, codingOf(coding));
    return *this;
}

VornCoreUkpY& VornCoreUkpY::update(const OptChars& text, const VornCoreSecurityProfile& coding) {
    return update(text, codingOf(coding));
}

VornCoreUkpY& VornCoreUkpY::update(const OptChars& text, std::string_view codingName) {
    if (text) {
        const Bytes bytes = VornCoreTextCoding::encodeChars(*text, codingName);
        appendBytes(bytes);
    }
    return *this;
}

VornCoreUkpY& VornCoreUkpY::update(std::string_view text, std::string_view codingName) {
    append(text, codingName);
    return *this;
}

VornCoreUkpY& VornCoreUkpY::updateStatus(VornReturnCode status, const VornCoreSecurityProfile& coding) {
    return updateStatus(status, codingOf(coding));
}

VornCoreUkpY& VornCoreUkpY::updateStatus(VornReturnCode status, std::string_view codingName) {
    append(status.getValue(), codingName);
    return *this;
}

void VornCoreUkpY::appendProfileBase(const VornCoreSecurityProfile& p, std::string_view c) {
    appendNumber(p.getIdentificatorLength(), c);
    const auto time = [&](std::int64_t v) {
        if (v == VornCoreSecurityProfile::UNLIMITED_TIME) {
            append(kUnlimited, c);
        } else {
            appendNumber(v, c);
        }
    };
    const auto count = [&](std::int32_t v) {
        if (v == VornCoreSecurityProfile::UNLIMITED_COUNT) {
            append(kUnlimited, c);
        } else {
            appendNumber(v, c);
        }
    };
    time(p.getValidityTime());
    time(p.getOrangeTime());
    count(p.getValidityCount());
    count(p.getOrangeCount());
    const auto method = p.getVerificationMethod();
    if (method && method->getValue()) {
        appendUpper(std::string(*method->getValue()), c);
    }
    appendUpper(p.getHashAlgorithm(), c);
    appendUpper(p.getAsymetricKeyAlgorithm(), c);
    appendNumber(p.getAsymetricKeySize(), c);
    appendUpper(p.getSignatureAlgorithm(), c);
    appendUpper(p.getCipherTransformation(), c);
    appendNumber(p.getRandomStringLength(), c);
    appendNumber(p.getAuthKeyLength(), c);
}

void VornCoreUkpY::appendSessionAlgorithms(const VornCoreSecurityProfile& p, std::string_view c) {
    appendUpper(p.getInitKeyAgreementAlgorithmName(), c);
    appendUpper(p.getSessionCipherTransformationName(), c);
}

VornCoreUkpY& VornCoreUkpY::update(const VornCoreSecurityProfile* profile, const VornCoreSecurityProfile& coding) {
    if (profile == nullptr) {
        return *this;
    }
    const std::string c = codingOf(coding);
    const auto& p = *profile;
    appendProfileBase(p, c);
    appendSessionAlgorithms(p, c);
    appendUpper(p.getECGenParameterSpec(), c);
    if (p.getSymetricKeyLength() > 0) {
        appendNumber(p.getSymetricKeyLength(), c);
    }
    appendUpper(p.getHmacAlgorithmName(), c);
    appendUpper(p.getSignatureCodingName(), c);
    if (p.getHomeVuxMode()) {
        appendUpper(std::string(*p.getHomeVuxMode()->getValue()), c);
    }
    appendUpper(p.getHomeVuxSpid(), c);
    appendUpper(p.getHomeVuxR3Url(), c);
    appendUpper(p.getHomeVuxGuiUrl(), c);
    if (p.getHomeVuxName()) {
        append(*p.getHomeVuxName(), c);  // the display name keeps its letter case
    }
    return *this;
}

VornCoreUkpY& VornCoreUkpY::updateLegacyOfferedProfile(const VornCoreSecurityProfile* profile, const VornCoreSecurityProfile& coding) {
    if (profile == nullptr) {
        return *this;
    }
    const std::string c = codingOf(coding);
    appendUpper(std::string(*ISLType(ISLType::ISL_LAC).getValue()), c);
    appendProfileBase(*profile, c);
    appendUpper(std::string(*ISLType(ISLType::AKTM_UKP).getValue()), c);
    appendNumber(ISLType::SERVER_REPLICA_KEY_LENGTH, c);
    appendSessionAlgorithms(*profile, c);
    return *this;
}

VornCoreUkpY& VornCoreUkpY::updateLegacyClientProfile(const VornCoreSecurityProfile* profile, const VornCoreSecurityProfile& coding,
                                       const VornCoreLocalFactorPort& localFactors) {
    return updateLegacyClientProfile(profile, coding, localFactors.getLocalSecurityProfile().getReplicaKeyLenght());
}

VornCoreUkpY& VornCoreUkpY::updateLegacyClientProfile(const VornCoreSecurityProfile* profile, const VornCoreSecurityProfile& coding,
                                       std::int32_t replicaKeyLength) {
    if (profile == nullptr) {
        return *this;
    }
    const std::string c = codingOf(coding);
    appendUpper(std::string(*ISLType(ISLType::ISL_LAC).getValue()), c);
    appendProfileBase(*profile, c);
    appendNumber(replicaKeyLength, c);
    appendSessionAlgorithms(*profile, c);
    return *this;
}

VornCoreUkpY& VornCoreUkpY::update(
    const std::vector<std::shared_ptr<VornCoreExtObjectEncryptedMethodParameter>>* parameters) {
    if (parameters == nullptr) {
        return *this;
    }
    for (const auto& parameter : *parameters) {
        update(parameter->getParameterName());
        update(parameter->getParameterValue());
        if (parameter->getParameterSecondaryValue()) {
            update(parameter->getParameterValue());  // the value again, never the secondary bytes
        }
    }
    return *this;
}

VornCoreUkpY& VornCoreUkpY::update(const std::vector<VornCoreExtObjectEncryptedMethodParameter>& parameters) {
    for (const auto& parameter : parameters) {
        update(parameter.getParameterName());
        update(parameter.getParameterValue());
        if (parameter.getParameterSecondaryValue()) {
            update(parameter.getParameterValue());  // the value again, never the secondary bytes
        }
    }
    return *this;
}

VornCoreUkpY& VornCoreUkpY::update(const VornCoreEncryptedVornManagementRecord* record) {
    if (record != nullptr) {
        update(record->getVornName());
        update(record->getVornType());
        update(record->getVornColor());
    }
    return *this;
}

VornCoreUkpY& VornCoreUkpY::updateInputType(VornInputType type, const VornCoreSecurityProfile& coding) {
    if (type != VornInputType::VORN_INP_TYPE_UNKNOWN) {
        append(type.getValue(), codingOf(coding));
    }
    return *this;
}

VornCoreUkpY& VornCoreUkpY::update(const std::vector<std::shared_ptr<VornCoreAuthVector>>* items,
                                   const VornCoreSecurityProfile& coding) {
    if (items == nullptr) {
        return *this;
    }
    const std::string c = codingOf(coding);
    for (const auto& item : *items) {
        if (!item) {
            continue;
        }
        std::string name(item->getType().getValue().value_or(""));
        const std::int32_t index = item->getSecondaryIndex();
        if (index != -1 && index != std::numeric_limits<std::int32_t>::min()) {
            name += "##" + std::to_string(index);
        }
        append(VornCoreTextCoding::toUpperCase(name), c);
        update(item->getAuthValue());
    }
    return *this;
}

}  // namespace vorn
