// VornCoreMgmtObject: the helpers that its definition files share.
#pragma once

#include <initializer_list>

#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreRunPort.h"
#include "foundation/text/NumberFormatException.h"
#include "objects/management/VornCoreMgmtObject.h"
#include "objects/VornCoreExtObjectInternal.h"
#include "objects/VornCoreExtObjectOperations.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn::object0_detail {

using ObjType = EOPTypeName;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;
using Records = VornCoreMgmtObject::ActionRecords;

using ext_object_detail::addManagementObject;
using ext_object_detail::intOf;
using ext_object_detail::isPosition;
using ext_object_detail::readNumber;
using ext_object_detail::waitingCommandOf;

inline bool isSecondaryCommunicationError(const Exception& error) {
    return error.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR);
}

inline std::int32_t requirePosition(std::int32_t index, const VornCoreIdRecord& record) {
    if (!isPosition(index, record)) {
        unsupported();
    }
    return index;
}

inline std::int32_t findMgmt(const VornCoreIdRecord& record, ObjMethod method) {
    return VornCoreMath::findExtObject(std::nullopt, ObjType::EOP_TYPE_0_VORN_MGMT, method, &record);
}

// Finds the identity's management-object record, creating it when the
// identity may get one.
inline std::int32_t findOrCreate(VornCoreIdRecord& record, ObjMethod method) {
    std::int32_t index = findMgmt(record, method);
    if (index == VornCoreMath::EXT_STATIC) {
        addManagementObject(record);
        index = findMgmt(record, method);
    }
    return index;
}

inline std::vector<std::int32_t> intListOf(const VornCoreActionRecord& record, ObjParam name) {
    return readNumber([&] { return record.getIntListActionSecondaryParameters(name).value_or(std::vector<std::int32_t>{}); });
}

// The status a parameter carries; a text that is no status is malformed.
inline VornReturnCode statusOf(const VornCoreActionRecord& record, ObjParam name) {
    const VornReturnCode status = record.getExtObjectStatus(name);
    if (status == VornReturnCode::VORN_RC_UNKNOWN) {
        unsupported();
    }
    return status;
}

inline VornCoreRunEngine& runEngine(VornCoreEnginePort& engine) { return engine.getVornCore().getEngine(); }

inline VornCoreEnginePort& enginePort(VornCoreRunPort& core) { return VornCoreEnginePort::of(core.getEngine()); }

inline const std::string& requireUrl(const std::optional<std::string>& url) {
    if (!url) {
        unsupported();
    }
    return *url;
}

inline std::shared_ptr<VornCoreIdRecord> shared(VornCoreIdRecord& record) { return record.shared_from_this(); }

inline std::optional<std::string> text(const OptChars& chars) { return VornCoreChars::toUtf8(chars); }

inline OptChars chars(const std::optional<std::string>& value) { return VornCoreChars::fromUtf8(value); }

inline std::shared_ptr<VornCoreActionParameter> copyOf(const VornCoreActionParameter& parameter) {
    return std::make_shared<VornCoreActionParameter>(parameter);
}

// Appends copies of the record's parameters of the named kinds, in their order.
inline void copyParameters(const VornCoreActionRecord& from, VornCoreActionRecord& to, std::initializer_list<ObjParam> names) {
    for (const auto& parameter : from.getParameters()) {
        for (const ObjParam name : names) {
            if (parameter->getParameterName() == name) {
                to.addParameter(copyOf(*parameter));
                break;
            }
        }
    }
}

inline std::shared_ptr<VornCoreActionRecord> mgmtRequest(ObjMethod method) {
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    record->setAction(method);
    return record;
}

inline void copySxSpids(VornCoreEnginePort& from, VornCoreEnginePort& to) {
    for (const auto& spid : from.getSxSpid()) {
        to.addSxSpid(spid);
    }
}

// A nested exchange: (creation mode, communication flag, server-map flag).
inline VornReturnCode exchange(VornCoreRunPort& core, VornCoreRunEngine* calling, const std::string& url,
                        const OptChars& spid, const Records& records, std::int32_t mode, bool communication,
                        bool serverMap) {
    return core.secondaryVuxCommunication(calling, url, spid, &records, mode, communication, serverMap);
}

// The management settings that a parameter record carries, read whole
// before any of them is applied.
struct MgmtSettings {
    std::optional<std::optional<std::string>> signatureCoding;
    std::optional<std::int32_t> lockDelay;
    std::optional<std::int32_t> lockBundleCount;
    std::optional<std::int32_t> bufferTime;
    std::optional<bool> bufferRefresh;
    std::optional<std::optional<std::string>> hmac;
    std::optional<std::optional<std::string>> coding;
    std::optional<std::optional<std::string>> encryption;
    std::optional<std::int32_t> keyLength;

    static MgmtSettings of(const VornCoreActionRecord& record) {
        MgmtSettings s;
        const auto textOf = [&](ObjParam name, std::optional<std::optional<std::string>>& field) {
            if (record.isActionParameter(name)) {
                field = record.getStringActionParameter(name);
            }
        };
        const auto numberOf = [&](ObjParam name, std::optional<std::int32_t>& field) {
            if (record.isActionParameter(name)) {
                field = intOf(record, name);
            }
        };
        textOf(ObjParam::VO_PROF_SIGNATURE_CODING_NAME, s.signatureCoding);
        numberOf(ObjParam::VO_PROF_LF_LOCK_DELAY, s.lockDelay);
        numberOf(ObjParam::VO_PROF_LF_LOCK_BUNDLE_COUNT, s.lockBundleCount);
        numberOf(ObjParam::VO_PROF_LF_BUFFER_TIME, s.bufferTime);
        if (record.isActionParameter(ObjParam::VO_PROF_LF_BUFFER_REFRESH_ENABLED)) {
            s.bufferRefresh = record.getBooleanActionParameter(ObjParam::VO_PROF_LF_BUFFER_REFRESH_ENABLED);
        }
        textOf(ObjParam::VOMP_SYNC_LF_HMAC_ALGORITHM, s.hmac);
        textOf(ObjParam::VOMP_SYNC_LF_LOCAL_FACTOR_CODING, s.coding);
        textOf(ObjParam::VOMP_SYNC_LF_ENCRYPTION_ALGORITHM, s.encryption);
        numberOf(ObjParam::VOMP_SYNC_LF_ENCRYPTION_KEY_LENGTH, s.keyLength);
        return s;
    }

    void applyTo(VornCoreExtObjectProfile& profile) const {
        if (signatureCoding) profile.setSignatureCodingName(*signatureCoding);
        if (lockDelay) profile.setLfLockDelay(*lockDelay);
        if (lockBundleCount) profile.setLfLockBundleCount(*lockBundleCount);
        if (bufferTime) profile.setLfBufferTime(*bufferTime);
        if (bufferRefresh) profile.setLocalFactorBufferRefreshEnabled(*bufferRefresh);
        if (hmac) profile.setLocalFactorHmacAlgorithm(*hmac);
        if (coding) profile.setLocalFactorCoding(*coding);
        if (encryption) profile.setLocalFactorEncryptionAlgorithm(*encryption);
        if (keyLength) profile.setLocalFactorEncryptionKeyLength(*keyLength);
    }
};

}  // namespace vorn::object0_detail
