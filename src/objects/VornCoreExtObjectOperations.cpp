#include "objects/VornCoreExtObjectOperations.h"

#include "core/VornCoreMath.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "objects/VornCoreExtObjectInternal.h"
#include "objects/VornCoreExtObjectSet.h"
#include "objects/management/VornCoreMgmtObject.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "vocabulary/errors/UnsupportedFeature.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

using ext_object_detail::isPosition;

std::optional<std::int32_t> VornCoreExtObjectOperations::locate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                                 EOPTypeName type, VornObjectMethod method) {
    const std::int32_t index =
        VornCoreMath::findExtObject(engine.getActionInputRecord()->getObjectName(), type, method, &idRecord);
    if (!isPosition(index, idRecord)) {
        engine.setStatusVorn(VornReturnCode::VORN_RC_NEO);
        return std::nullopt;
    }
    return index;
}

void VornCoreExtObjectOperations::read(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, EOPTypeName type) {
    const auto index = locate(idRecord, engine, type, VornObjectMethod::VOM_READ);
    if (!index) {
        return;
    }
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    reply.setObjectName(idRecord.getExtObjectRecord(*index)->getObjectName());
    reply.setObjectType(idRecord.getExtObjectProfile(*index)->getExtObjectType().value_or(type));
}

void VornCoreExtObjectOperations::deleteObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, EOPTypeName type) {
    const OptChars name = engine.getActionInputRecord()->getObjectName();
    if (idRecord.deleteExtObjectRecord(name, type)) {
        engine.getActionOutputRecord().setObjectName(name);
    } else {
        engine.setStatusVorn(VornReturnCode::VORN_RC_NTD);
    }
}

bool VornCoreExtObjectOperations::isAmbiguousInit(std::int32_t index, VornCoreEnginePort& engine) {
    if (index != VornCoreMath::EXT_AMBIGUOUS) {
        return false;
    }
    engine.setStatusVorn(VornReturnCode::VORN_RC_NEO);
    return true;
}

void VornCoreExtObjectOperations::finishInit(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index,
                                             bool created, bool implicit) {
    engine.getLocalFactorMain().updateLf(idRecord.shared_from_this(), engine.getVornCore().getEngine(),
                                         idRecord.getExtObjectRecord(index), engine.getAllActionInputRecords());
    if (created) {
        VornCoreExtObjectSet::of(engine.getExtObjects()).management().initMgmtObject(idRecord, engine);
        const auto record = idRecord.getExtObjectRecord(index);
        engine.getActionOutputRecord().setObjectName(record->getObjectName());
        idRecord.setExtObjectRecord(record, index);
    } else if (!implicit) {
        engine.setStatusVorn(VornReturnCode::VORN_RC_NTD);
    }
}

void VornCoreExtObjectOperations::finishCommunication(VornCoreEnginePort& engine, const KELMARresponse& response) {
    if (!response.getXuwr()) {
        unsupported();
    }
    if (VornCoreValueConvertor::ref.doVornStatusSP(response.getXuwr()->getStatusSp()) != VornReturnCode::VORN_RC_OK) {
        return;
    }
    endWaiting(engine);
    engine.setStatusVorn(VornReturnCode::VORN_RC_OK);
}

void VornCoreExtObjectOperations::startWaiting(VornCoreEnginePort& engine, WaitMessage command, std::int32_t delay,
                                               EOPTypeName type, VornObjectMethod method) {
    auto wait = std::make_shared<VornCoreWaitControlRecord>();
    wait->setCommand(command);
    wait->setDelay(delay);
    wait->setWaitingRequest(true);
    wait->setPersonalObjectType(type);
    wait->setPersonalObjectMethod(method);
    engine.setWaitingControl(std::move(wait));
}

void VornCoreExtObjectOperations::endWaiting(VornCoreEnginePort& engine) {
    const auto wait = engine.getWaitingControl();
    if (!wait) {
        unsupported();
    }
    wait->setWaitingRequest(false);
}

}  // namespace vorn
