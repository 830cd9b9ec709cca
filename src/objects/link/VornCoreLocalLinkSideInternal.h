// VornCoreLocalLinkSide: the helpers that its definition files share.
#pragma once

#include <utility>

#include "core/records/VornCoreActionRecord.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreRunPort.h"
#include "foundation/text/NumberFormatException.h"
#include "objects/management/VornCoreMgmtObject.h"
#include "objects/link/VornCoreLocalLinkSide.h"
#include "objects/VornCoreExtObjectSet.h"
#include "objects/link/VornCoreLocalLinkRules.h"
#include "objects/VornCoreExtObjectInternal.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/protocol/VornCoreMessageCode.h"

namespace vorn::local_link_detail {

using ObjType = EOPTypeName;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;
using ObjStatus = VornObjectInternalStatus;
using Rules = VornCoreLocalLinkRules;
using Msg = VornCoreMessageCode;

inline constexpr std::int32_t NOT_CREATED = VornCoreMath::EXT_STATIC;

using ext_object_detail::intOf;
using ext_object_detail::isPosition;
using ext_object_detail::readNumber;

inline bool isSecondaryCommunicationError(const Exception& error) {
    return error.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR);
}

// A copy of a link value that is wiped when it goes out of scope.
class Exposed {
public:
    explicit Exposed(OptBytes bytes) : bytes_(std::move(bytes)) {}
    ~Exposed() {
        if (bytes_) {
            SecureBytes::wipe(*bytes_);
        }
    }
    Exposed(const Exposed&) = delete;
    Exposed& operator=(const Exposed&) = delete;
    const OptBytes& get() const { return bytes_; }

private:
    OptBytes bytes_;
};

inline std::optional<SecureBytes> secure(OptBytes bytes) {
    if (!bytes) {
        return std::nullopt;
    }
    return SecureBytes(std::move(*bytes));
}

inline std::shared_ptr<VornCoreActionRecord> inputOf(VornCoreEnginePort& engine) {
    auto record = engine.getActionInputRecord();
    return record ? record : std::make_shared<VornCoreActionRecord>();
}

inline bool hasParameters(const VornCoreActionRecord& record) { return !record.isClearEmpty(); }

// The peer status of an answer: UNKNOWN without a status parameter.
inline RetCode statusOf(const VornCoreActionRecord& record) {
    if (!record.isActionParameter(ObjParam::VOMP_R_STATUS)) {
        return RetCode::VORN_RC_UNKNOWN;
    }
    return record.getExtObjectStatus(ObjParam::VOMP_R_STATUS);
}

inline bool isOneOf(RetCode code, std::initializer_list<RetCode::Id> codes) {
    for (const auto c : codes) {
        if (code == c) {
            return true;
        }
    }
    return false;
}

inline bool isOneOf(ObjParam value, std::initializer_list<ObjParam::Id> values) {
    for (const auto v : values) {
        if (value == v) {
            return true;
        }
    }
    return false;
}

inline std::int32_t findMgmt(const VornCoreIdRecord& record, ObjMethod method) {
    return VornCoreMath::findExtObject(std::nullopt, ObjType::EOP_TYPE_0_VORN_MGMT, method, &record);
}

// The identity's management-object record, added with its profile when the identity has none yet.
inline std::int32_t findOrCreate(VornCoreIdRecord& record, ObjMethod method) {
    std::int32_t index = findMgmt(record, method);
    if (index == NOT_CREATED) {
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        record.addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), std::move(profile));
        index = findMgmt(record, method);
    }
    return index;
}

inline std::shared_ptr<VornCoreExtObjectProfile> profileAt(const VornCoreIdRecord* record, std::int32_t index) {
    return record && isPosition(index, *record) ? record->getExtObjectProfile(index) : nullptr;
}

inline std::shared_ptr<VornCoreExtObjectRecord> objectAt(const VornCoreIdRecord& record, std::int32_t index) {
    return isPosition(index, record) ? record.getExtObjectRecord(index) : nullptr;
}

inline std::shared_ptr<VornCoreIdRecord> shared(VornCoreIdRecord& record) { return record.shared_from_this(); }

inline VornCoreRunEngine& runEngine(VornCoreEnginePort& engine) { return engine.getVornCore().getEngine(); }

inline VornCoreIOEnv& io(VornCoreEnginePort& engine) { return engine.getVornCore().getIO(); }

// The lock and buffer settings of a request, each only when present.
inline void takeLockSettings(const VornCoreActionRecord& input, VornCoreExtObjectProfile* profile) {
    if (profile == nullptr) {
        return;
    }
    if (input.isActionParameter(ObjParam::VO_PROF_LF_LOCK_DELAY)) {
        profile->setLfLockDelay(intOf(input, ObjParam::VO_PROF_LF_LOCK_DELAY));
    }
    if (input.isActionParameter(ObjParam::VO_PROF_LF_LOCK_BUNDLE_COUNT)) {
        profile->setLfLockBundleCount(intOf(input, ObjParam::VO_PROF_LF_LOCK_BUNDLE_COUNT));
    }
    if (input.isActionParameter(ObjParam::VO_PROF_LF_BUFFER_TIME)) {
        profile->setLfBufferTime(intOf(input, ObjParam::VO_PROF_LF_BUFFER_TIME));
    }
    if (input.isActionParameter(ObjParam::VO_PROF_LF_BUFFER_REFRESH_ENABLED)) {
        profile->setLocalFactorBufferRefreshEnabled(input.getBooleanActionParameter(ObjParam::VO_PROF_LF_BUFFER_REFRESH_ENABLED));
    }
}

// The initial factor's reference ids, the reference status.
inline void takeReferenceSettings(const VornCoreActionRecord& input, VornCoreEnginePort& engine) {
    if (input.isActionParameter(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID)) {
        const AuthVectorType item = AuthVectorType::create(input.getStringActionParameter(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID));
        const auto ids = readNumber([&] {
            return input.getIntListActionSecondaryParameters(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID)
                .value_or(std::vector<std::int32_t>{});
        });
        if (item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
            engine.getLocalFactorMain().setInitPersonalFactorReferenceId(ids);
        } else if (item == AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
            engine.getLocalFactorMain().setInitComfortFactorReferenceId(ids);
        }
    }
    engine.setLfReferenceStatus(input.isActionParameter(ObjParam::VO_PROF_LF_STATUS)
                                    ? input.getExtObjectStatus(ObjParam::VO_PROF_LF_STATUS)
                                    : RetCode(RetCode::VORN_RC_UNKNOWN));
}

// The local-factor algorithm settings, each only when present.
inline void takeAlgorithmSettings(const VornCoreActionRecord& input, VornCoreExtObjectProfile* profile) {
    if (profile == nullptr) {
        return;
    }
    if (input.isActionParameter(ObjParam::VOMP_SYNC_LF_HMAC_ALGORITHM)) {
        profile->setLocalFactorHmacAlgorithm(input.getStringActionParameter(ObjParam::VOMP_SYNC_LF_HMAC_ALGORITHM));
    }
    if (input.isActionParameter(ObjParam::VOMP_SYNC_LF_LOCAL_FACTOR_CODING)) {
        profile->setLocalFactorCoding(input.getStringActionParameter(ObjParam::VOMP_SYNC_LF_LOCAL_FACTOR_CODING));
    }
    if (input.isActionParameter(ObjParam::VOMP_SYNC_LF_ENCRYPTION_ALGORITHM)) {
        profile->setLocalFactorEncryptionAlgorithm(input.getStringActionParameter(ObjParam::VOMP_SYNC_LF_ENCRYPTION_ALGORITHM));
    }
    if (input.isActionParameter(ObjParam::VOMP_SYNC_LF_ENCRYPTION_KEY_LENGTH)) {
        profile->setLocalFactorEncryptionKeyLength(intOf(input, ObjParam::VOMP_SYNC_LF_ENCRYPTION_KEY_LENGTH));
    }
}

// The replica direction a message names: the secondary one wins over the primary one.
inline void takeReplicaDirection(const VornCoreActionRecord& input, ObjParam& action) {
    if (input.isActionParameter(ObjParam::VOMP_PRIMARY_REPLICA)) {
        action = ObjParam::VOMP_PRIMARY_REPLICA;
    }
    if (input.isActionParameter(ObjParam::VOMP_SECONDARY_REPLICA)) {
        action = ObjParam::VOMP_SECONDARY_REPLICA;
    }
}

inline const std::string& requireText(const std::optional<std::string>& text) {
    if (!text) {
        unsupported();
    }
    return *text;
}

inline const std::string& requireDigest(const std::optional<std::string>& name) {
    if (!name || !Rules::isAcceptedDigest(*name)) {
        unsupported();
    }
    return *name;
}

inline const std::string& requireHmac(const std::optional<std::string>& name) {
    if (!name || !Rules::isAcceptedHmac(*name)) {
        unsupported();
    }
    return *name;
}

inline void report(VornCoreEnginePort& engine, RetCode code) {
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    output.addStatusParameter(ObjParam::VOMP_R_STATUS, code);
}

inline bool isReplicaValue(ObjParam action) {
    return isOneOf(action, {ObjParam::VOMP_PRIMARY_REPLICA, ObjParam::VOMP_SECONDARY_REPLICA, ObjParam::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA,
                            ObjParam::VOMP_HOME_IMPLICIT_SECONDARY_REPLICA});
}

inline bool isReplicaLink(ObjParam action) { return isOneOf(action, {ObjParam::VOMP_PRIMARY_REPLICA, ObjParam::VOMP_SECONDARY_REPLICA}); }

inline VornCoreMgmtObject& managementOf(VornCoreEnginePort& engine) {
    return VornCoreExtObjectSet::of(engine.getExtObjects()).management();
}

inline void addLfStatus(VornCoreEnginePort& engine, RetCode code) {
    engine.getActionOutputRecord().addStatusParameter(ObjParam::VO_PROF_LF_STATUS, code);
}

inline void addStatus(VornCoreEnginePort& engine, RetCode code) {
    engine.getActionOutputRecord().addStatusParameter(ObjParam::VOMP_R_STATUS, code);
}

// The link's own loops stop on these: past the link's deadline or round cap
// ("MET"), or recalled by the user ("NAU").
struct LinkStopped {
    RetCode code;
};

inline VornCoreEnginePort& engineOf(VornCoreRunPort& core) { return VornCoreEnginePort::of(core.getEngine()); }

inline VornCoreIdRecord& secondaryIdentity(VornCoreEnginePort& engine) {
    const auto record = engine.getActSecIdRecord();
    if (!record) {
        unsupported();
    }
    return *record;
}

// The peer status of an answer, when it names one; otherwise `current`.
inline RetCode readPeerStatus(VornCoreEnginePort& engine, RetCode current) {
    const auto input = inputOf(engine);
    return input->isActionParameter(ObjParam::VOMP_R_STATUS) ? input->getExtObjectStatus(ObjParam::VOMP_R_STATUS) : current;
}

inline void linkAction(VornCoreEnginePort& engine) {
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
    output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
}

// The secondary copy of a run's server identifier.
inline void takeSecSpid(VornCoreEnginePort& engine) { engine.setSpid(engine.getSecSpid()); }

inline bool isSecondaryError(const std::exception& error) {
    const auto* e = dynamic_cast<const Exception*>(&error);
    return e != nullptr && isSecondaryCommunicationError(*e);
}

}  // namespace vorn::local_link_detail
