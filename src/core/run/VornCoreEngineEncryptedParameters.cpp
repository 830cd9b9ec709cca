// VornCoreEngine: the action parameters encrypted for the server and decrypted from it.
#include "core/run/VornCoreEngine.h"

#include "core/VornCoreChars.h"
#include "core/convertors/VornCoreDecimal.h"
#include "core/run/VornCoreEngineInternal.h"
#include "core/protocol/VornCoreTextCoding.h"

namespace vorn {

using namespace engine_detail;

namespace {

std::string codingOf(const VornCoreIdRecord& record) {
    return profileOf(record).getSignatureCodingName().value_or("");
}

}  // namespace

// ------------------------------------------------------------------ encrypted action parameters

OptBytes VornCoreEngine::encryptMessage(const OptBytes& message, const VornCoreIdRecord& record, bool secondary) {
    requireVariant(apType_);
    return secondary ? authProtocol_->secEncryptMessage(message, record) : authProtocol_->encryptMessage(message, record);
}

OptBytes VornCoreEngine::decryptMessage(const OptBytes& message, const VornCoreIdRecord& record, bool secondary) {
    requireVariant(apType_);
    return secondary ? authProtocol_->secDecryptMessage(message, record) : authProtocol_->decryptMessage(message, record);
}

std::optional<VornCoreEngine::EncryptedParameters> VornCoreEngine::multiEncryptActionParameters(
    const ActionRecords& records, const VornCoreIdRecord* record) {
    return uniMultiEncryptActionParameters(records, record, false);
}

std::optional<VornCoreEngine::EncryptedParameters> VornCoreEngine::secMultiEncryptActionParameters(
    const ActionRecords& records, const VornCoreIdRecord* record) {
    return uniMultiEncryptActionParameters(records, record, true);
}

VornCoreEngine::ActionRecords VornCoreEngine::multiDecryptActionParameters(const EncryptedParameters& list,
                                                                           const VornCoreIdRecord& record) {
    return uniMultiDecryptActionParameters(list, record, false);
}

VornCoreEngine::ActionRecords VornCoreEngine::secMultiDecryptActionParameters(const EncryptedParameters& list,
                                                                              const VornCoreIdRecord& record) {
    return uniMultiDecryptActionParameters(list, record, true);
}

std::optional<VornCoreEngine::EncryptedParameters> VornCoreEngine::uniMultiEncryptActionParameters(
    const ActionRecords& records, const VornCoreIdRecord* record, bool secondary) {
    if (record == nullptr || !record->getSecurityProfile()) {
        return std::nullopt;
    }
    const std::string coding = codingOf(*record);
    // A value held as bytes goes as it is, one held as characters in the coding.
    const auto plain = [&](const OptBytes& bytes, const OptChars& chars) -> OptBytes {
        if (bytes) {
            return bytes;
        }
        if (chars) {
            return VornCoreTextCoding::encodeChars(*chars, coding);
        }
        return std::nullopt;
    };
    EncryptedParameters out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i]) {
            continue;
        }
        for (const auto& parameter : records[i]->getParameters()) {
            std::string name(parameter->getParameterName().getValue().value_or(""));
            if (records.size() > 1) {
                name += "@@@" + std::to_string(i);
            }
            VornCoreExtObjectEncryptedMethodParameter encrypted;
            encrypted.setParameterName(encryptMessage(VornCoreTextCoding::encode(name, coding), *record, secondary));
            const OptBytes value = plain(parameter->getByteParameterValue(), parameter->getCharParameterValue());
            if (value) {
                encrypted.setParameterValue(encryptMessage(value, *record, secondary));
            }
            const OptBytes second =
                plain(parameter->getByteParameterSecondaryValue(), parameter->getCharParameterSecondaryValue());
            if (second) {
                encrypted.setParameterSecondaryValue(encryptMessage(second, *record, secondary));
            }
            out.push_back(std::move(encrypted));
        }
    }
    return out;
}

namespace {

enum class ValueForm { Text, Bytes };

// How the values of a decrypted parameter are held: (value alone, value with
// a secondary value, secondary value).
struct Forms {
    ValueForm alone;
    ValueForm value;
    ValueForm secondary;
};

Forms formsOf(VornObjectParameter name) {
    using ObjParam = VornObjectParameter;
    switch (name.id()) {
        case ObjParam::VOMP_SYNC_LF_PICTURE_KEY:
        case ObjParam::VOMP_SYNC_CRYPTO_KEYS:
            return {ValueForm::Text, ValueForm::Bytes, ValueForm::Bytes};
        case ObjParam::VO_PAR_ACCESS_RIGHT:
        case ObjParam::VO_PROF_LF_STATUS:
        case ObjParam::VO_PAR_LOCAL_PARAMETER:
        case ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID:
        case ObjParam::VOMP_SYNC_LF_NEW_REFERENCE_ID:
        case ObjParam::VOMP_SYNC_LF_NEW_REFERENCE_TYPE:
        case ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID:
        case ObjParam::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID:
        case ObjParam::VOMP_REPLICA_REMOTE_VUX:
        case ObjParam::VOMP_SYNC_BROWSER_VARIABLE_NAME:
        case ObjParam::VO_PAR_BROWSER_CONTROL:
        case ObjParam::VO_PAR_BROWSER_CONTROL_ID:
        case ObjParam::VO_PAR_BROWSER_CONTROL_URL:
        case ObjParam::VO_PAR_BROWSER_CONTROL_SPID:
        case ObjParam::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID:
        case ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID:
        case ObjParam::VOMP_SYNC_VORN_REPLICA_VUX_ID:
            return {ValueForm::Text, ValueForm::Text, ValueForm::Text};
        case ObjParam::VOMP_SYNC_LF_REFERENCE:
            return {ValueForm::Bytes, ValueForm::Bytes, ValueForm::Text};
        case ObjParam::VO_PAR_VORN_SECRET_REFRESH_VALUE:
        case ObjParam::VO_PAR_BROWSER_VARIABLE_KEY:
            return {ValueForm::Text, ValueForm::Bytes, ValueForm::Text};
        case ObjParam::VOMP_VERIFY_LF_VALUE:
        case ObjParam::VOMP_VSP_VALUE_K:
        case ObjParam::VOMP_VSP_SUCCESSOR_K:
        case ObjParam::VOMP_VSP_VALUE_PK:
        case ObjParam::VOMP_R_CONFIRMATION_ICON:
        case ObjParam::VOMP_SYNC_LF_INTERNAL_KEY:
        case ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID:
        case ObjParam::VOMP_SYNC_VORN_MAP_REPLICA_VID:
        case ObjParam::VOMP_SYNC_VORN_MAP_IL_VID:
        case ObjParam::VOMP_SYNC_USER_REFERENCE_ID:
        case ObjParam::VOMP_SYNC_USER_ONE_TIME_ID:
        case ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE:
        case ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY:
        case ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY2:
        case ObjParam::VOMP_SYNC_CRYPTO_VORN_KEY:
        case ObjParam::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY:
        case ObjParam::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY2:
        case ObjParam::VOMP_VSA_VALUE_K:
        case ObjParam::VOMP_VSA_SUCCESSOR_K:
        case ObjParam::VOMP_VSA_VALUE_PK:
        case ObjParam::VOMP_SYNC_BROWSER_VARIABLE_ENCRYPTED_VALUE:
        case ObjParam::VO_PAR_BROWSER_PUBLIC_KEY:
            return {ValueForm::Bytes, ValueForm::Text, ValueForm::Bytes};
        default:
            return {ValueForm::Text, ValueForm::Text, ValueForm::Bytes};
    }
}

// The pieces of a text between occurrences of a separator.
std::vector<std::string> splitAt(const std::string& text, std::string_view separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

VornCoreEngine::ActionRecords VornCoreEngine::uniMultiDecryptActionParameters(const EncryptedParameters& list,
                                                                              const VornCoreIdRecord& record,
                                                                              bool secondary) {
    const std::string coding = codingOf(record);
    ActionRecords out;
    auto current = std::make_shared<VornCoreActionRecord>();
    std::int32_t position = -1;
    for (const auto& encrypted : list) {
        VornObjectParameter name = VornObjectParameter::VOMP_UNKNOWN;
        if (encrypted.getParameterName()) {
            const OptBytes plainName = decryptMessage(encrypted.getParameterName(), record, secondary);
            const CharArray chars = VornCoreTextCoding::decodeChars(plainName.value_or(Bytes()), coding);
            const std::vector<std::string> pieces = splitAt(VornCoreChars::toUtf8(chars), "@@@");
            std::string wire = pieces.empty() ? std::string() : pieces[0];
            if (pieces.size() >= 2) {
                position = VornCoreDecimal::parseInt(pieces[1]);
            }
            name = VornObjectParameter::create(std::optional<std::string_view>(wire));
            if (name == VornObjectParameter::VOMP_UNKNOWN) {
                unsupported();
            }
            if (static_cast<std::int64_t>(out.size()) < position) {
                out.push_back(current);
                current = std::make_shared<VornCoreActionRecord>();
            }
        }
        OptBytes value;
        OptBytes second;
        if (encrypted.getParameterValue()) {
            value = decryptMessage(encrypted.getParameterValue(), record, secondary);
        }
        if (encrypted.getParameterSecondaryValue()) {
            second = decryptMessage(encrypted.getParameterSecondaryValue(), record, secondary);
        }
        const Forms forms = formsOf(name);
        auto parameter = std::make_shared<VornCoreActionParameter>();
        parameter->setParameterName(name);
        const auto put = [&](const OptBytes& bytes, ValueForm form, bool primary) {
            if (!bytes) {
                return;
            }
            if (form == ValueForm::Bytes) {
                primary ? parameter->setByteParameterValue(bytes) : parameter->setByteParameterSecondaryValue(bytes);
            } else {
                CharArray chars = VornCoreTextCoding::decodeChars(*bytes, coding);
                primary ? parameter->setCharParameterValue(std::move(chars))
                        : parameter->setCharParameterSecondaryValue(std::move(chars));
            }
        };
        if (second) {
            // A secondary value needs a value in the forms whose value is text.
            if (!value && forms.value == ValueForm::Text) {
                unsupported();
            }
            put(value, forms.value, true);
            put(second, forms.secondary, false);
        } else {
            put(value, forms.alone, true);
        }
        current->addParameter(std::move(parameter));
    }
    if (!list.empty()) {
        out.push_back(current);
    }
    return out;
}

}  // namespace vorn
