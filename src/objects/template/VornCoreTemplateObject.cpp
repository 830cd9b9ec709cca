#include "objects/template/VornCoreTemplateObject.h"

#include <string>

#include "core/records/VornCoreActionRecord.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunPort.h"
#include "foundation/text/NumberFormatException.h"
#include "objects/management/VornCoreMgmtObject.h"
#include "objects/VornCoreExtObjectInitLookup.h"
#include "objects/VornCoreExtObjectMethods.h"
#include "objects/VornCoreExtObjectOperations.h"
#include "objects/VornCoreExtObjectSet.h"
#include "objects/VornCoreExtObjectInternal.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

using ObjType = EOPTypeName;
using Init = VornCoreExtObjectInitLookup;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;

const EOPTypeName kType{ObjType::EOP_TYPE_2_TEMPLATE};

using Operations = VornCoreExtObjectOperations;
using ext_object_detail::addExecuteRights;
using ext_object_detail::addLockSettings;
using ext_object_detail::firstSyncRecord;
using ext_object_detail::intOf;
using ext_object_detail::isPosition;
using ext_object_detail::newSyncRecord;
using ext_object_detail::waitingCommandOf;

// The four local-factor settings of the profile that a request or a received record carries.
void takeSettings(const VornCoreActionRecord& from, VornCoreExtObjectProfile& profile) {
    if (from.isActionParameter(ObjParam::VO_PROF_LF_LOCK_DELAY)) {
        profile.setLfLockDelay(intOf(from, ObjParam::VO_PROF_LF_LOCK_DELAY));
    }
    if (from.isActionParameter(ObjParam::VO_PROF_LF_LOCK_BUNDLE_COUNT)) {
        profile.setLfLockBundleCount(intOf(from, ObjParam::VO_PROF_LF_LOCK_BUNDLE_COUNT));
    }
    if (from.isActionParameter(ObjParam::VO_PROF_LF_BUFFER_TIME)) {
        profile.setLfBufferTime(intOf(from, ObjParam::VO_PROF_LF_BUFFER_TIME));
    }
    if (from.isActionParameter(ObjParam::VO_PROF_LF_BUFFER_REFRESH_ENABLED)) {
        profile.setLocalFactorBufferRefreshEnabled(from.getBooleanActionParameter(ObjParam::VO_PROF_LF_BUFFER_REFRESH_ENABLED));
    }
}

std::shared_ptr<VornCoreExtObjectProfile> newProfile() {
    auto profile = std::make_shared<VornCoreExtObjectProfile>();
    profile->setExtObjectType(kType);
    return profile;
}

}  // namespace

bool VornCoreTemplateObject::isMethodSupported(VornObjectMethod method) {
    return VornCoreExtObjectMethods::templateObject(method);
}

void VornCoreTemplateObject::updateLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index,
                                        const ActionRecords& records, VornCoreLocalLink* localLink) {
    if (!isPosition(index, idRecord)) {
        unsupported();
    }
    engine.getLocalFactorMain().updateLfWithLink(idRecord.shared_from_this(), engine.getVornCore().getEngine(),
                                                 idRecord.getExtObjectRecord(index), records, localLink);
}

void VornCoreTemplateObject::takeInitRequest(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const auto first = engine.getActionInputRecord();
    objectName_ = first->getObjectName();
    std::int32_t index = Init::find(objectName_, kType, idRecord);
    std::shared_ptr<VornCoreActionRecord> request;
    if (!first->isClearEmpty()) {
        for (const auto& record : engine.getAllActionInputRecords()) {
            if (record && record->getObjectType() == kType) {
                request = record;
            }
        }
    }
    if (!request) {
        unsupported();
    }
    if (Operations::isAmbiguousInit(index, engine)) {
        return;
    }
    if (Init::isMissing(index)) {
        auto record = std::make_shared<VornCoreExtObjectRecord>();
        newObject_ = true;
        record->setObjectName(objectName_);
        record->setVuxUrl(engine.getVornCore().getVuxUrl());
        auto profile = newProfile();
        takeSettings(*request, *profile);
        index = Init::add(idRecord, objectName_, kType, std::move(record), std::move(profile));
    }
    updateLf(idRecord, engine, index, engine.getAllActionInputRecords(), nullptr);
    usePersonalFactor_ = request->isActionParameter(ObjParam::VOMP_USE_PERSONAL_FACTOR);
    useComfortFactor_ = request->isActionParameter(ObjParam::VOMP_USE_COMFORT_FACTOR);
    if (!newObject_ && !usePersonalFactor_ && !useComfortFactor_) {
        engine.setStatusVorn(RetCode::VORN_RC_NTD);
        return;
    }
    VornCoreExtObjectSet::of(engine.getExtObjects()).management().initMgmtObject(idRecord, engine);
    engine.setAokPostponedExtObject(kType, ObjMethod::VOM_INIT);
    const WaitMessage command = waitingCommandOf(*request);
    const std::int32_t delay = intOf(*request, ObjParam::VO_PAR_WAITING_DELAY);
    Operations::startWaiting(engine, command, delay, kType, ObjMethod::VOM_INIT);
    engine.getActionOutputRecord().setObjectName(idRecord.getExtObjectRecord(index)->getObjectName());
}

void VornCoreTemplateObject::finishCommunication(VornCoreEnginePort& engine, const KELMARresponse& response) {
    Operations::finishCommunication(engine, response);
}

bool VornCoreTemplateObject::createFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                            std::int32_t index, VornObjectParameter kind, AuthVectorType item) {
    VornCoreLocalFactorPort& factors = engine.getLocalFactorMain();
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    if (!newObject_ && factors.canLocalFactorBeVeryfied(idRecord, item, engine)) {
        reply.addStatusParameter(ObjParam::VO_PROF_LF_STATUS, RetCode::VORN_RC_DLI);
        reply.setObjectName(objectName_);
        return false;
    }
    const VornLocalFactorIndex created = factors.createLocalFactor(idRecord, engine, index, kind, item, ObjParam::VOMP_NONE);
    reply.addStatusParameter(ObjParam::VO_PROF_LF_STATUS, created.getStatus());
    if (created.getStatus() != RetCode::VORN_RC_OK) {
        reply.setObjectName(objectName_);
        reply.setObjectType(kType);
        return false;
    }
    return true;
}

void VornCoreTemplateObject::createInitFactors(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const std::int32_t index = Init::find(objectName_, kType, idRecord);
    const std::int32_t management = VornCoreMath::findExtObject(std::nullopt, EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT),
                                                                ObjMethod::VOM_INIT, &idRecord);
    // The object that the first phase found or made must still be there.
    if (!isPosition(index, idRecord)) {
        unsupported();
    }
    const auto record = idRecord.getExtObjectRecord(index);
    if (usePersonalFactor_ && !createFactor(idRecord, engine, index, ObjParam::VOMP_USE_PERSONAL_FACTOR,
                                            AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR)) {
        return;
    }
    if (useComfortFactor_ && !createFactor(idRecord, engine, index, ObjParam::VOMP_USE_COMFORT_FACTOR,
                                           AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR)) {
        return;
    }
    VornCoreLocalFactorPort& factors = engine.getLocalFactorMain();
    if (factors.isVornEncryption()) {
        factors.prepareSyncLfData(engine.getVornCore().getEngine(), nullptr);
        doSynchronize(idRecord, engine, index);
        if (isPosition(management, idRecord)) {
            factors.prepareSyncLfLink(idRecord, engine, management);
        }
    }
    engine.getActionOutputRecord().setObjectName(objectName_);
    idRecord.setExtObjectRecord(record, index);
}

void VornCoreTemplateObject::read(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const auto first = engine.getActionInputRecord();
    const auto found = Operations::locate(idRecord, engine, kType, ObjMethod::VOM_READ);
    if (!found) {
        return;
    }
    const std::int32_t index = *found;
    updateLf(idRecord, engine, index, engine.getAllActionInputRecords(), nullptr);
    const auto profile = idRecord.getExtObjectProfile(index);
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    reply.setObjectName(idRecord.getExtObjectRecord(index)->getObjectName());
    reply.setObjectType(profile->getExtObjectType().value_or(kType));
    if (first->isActionParameter(ObjParam::VOMP_ALL)) {
        addExecuteRights(reply, *profile);
    }
}

void VornCoreTemplateObject::deleteObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    Operations::deleteObject(idRecord, engine, kType);
}

void VornCoreTemplateObject::changeExecuteRights(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                   VornObjectMethod method) {
    const auto first = engine.getActionInputRecord();
    const auto index = Operations::locate(idRecord, engine, kType, method);
    if (!index) {
        return;
    }
    const auto rights = first->getObjectAccessRight();
    const auto profile = idRecord.getExtObjectProfile(*index);
    for (const auto& right : rights) {
        if (method == ObjMethod::VOM_SET_EXECUTE_RIGHT) {
            profile->addObjectExecuteRight(right->getEnabledSpid(), right->getEnabledMethod());
        } else {
            profile->deleteObjectExecuteRight(right->getEnabledSpid(), right->getEnabledMethod());
        }
    }
}

void VornCoreTemplateObject::setExecuteRight(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    changeExecuteRights(idRecord, engine, ObjMethod::VOM_SET_EXECUTE_RIGHT);
}

void VornCoreTemplateObject::clearExecuteRight(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    changeExecuteRights(idRecord, engine, ObjMethod::VOM_CLEAR_EXECUTE_RIGHT);
}

void VornCoreTemplateObject::doSynchronize(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                             std::int32_t index) {
    if (!isPosition(index, idRecord)) {
        unsupported();
    }
    const auto record = idRecord.getExtObjectRecord(index);
    const auto profile = idRecord.getExtObjectProfile(index);
    auto sync = newSyncRecord(kType);
    sync->setObjectName(record->getObjectName());
    addLockSettings(*sync, *profile);
    engine.addActionOutputRecord(std::move(sync));
    engine.getLocalFactorMain().prepareSyncLfLink(idRecord, engine, index);
}

void VornCoreTemplateObject::doUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                        const ActionRecords& records, VornCoreLocalLink* localLink) {
    const auto received = firstSyncRecord(records, kType);
    if (!received) {
        return;
    }
    objectName_ = received->getObjectName();
    std::int32_t index = Init::find(objectName_, kType, idRecord);
    // An ambiguous name is refused before the identity gets one more record of it.
    if (index == VornCoreMath::EXT_AMBIGUOUS) {
        unsupported();
    }
    if (Init::isMissing(index)) {
        auto record = std::make_shared<VornCoreExtObjectRecord>();
        record->setObjectName(objectName_);
        index = Init::add(idRecord, objectName_, kType, std::move(record), newProfile());
    }
    takeSettings(*received, *idRecord.getExtObjectProfile(index));
    updateLf(idRecord, engine, index, records, localLink);
    engine.getVornCore().setUpdatedLfSpid(idRecord.getSpid());
}

}  // namespace vorn
