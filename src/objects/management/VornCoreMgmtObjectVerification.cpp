// VornCoreMgmtObject: the local-factor verification, with and without an init, and its end.
#include "objects/management/VornCoreMgmtObject.h"

#include "core/ports/VornCoreLocalFactorPort.h"
#include "objects/management/VornCoreMgmtObjectInternal.h"
#include "protocol/messages/parts/KELMARresponse.h"

namespace vorn {

using namespace object0_detail;

// ------------------------------------------------------------------ local-factor verification

void VornCoreMgmtObject::takeVerifyLfRequest(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                           VornObjectMethod method) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreRunPort& core = engine.getVornCore();
    const auto input = engine.getActionInputRecord();
    // The personal-factor step verifies with init, which can come back here;
    // the nested call then goes on with the ordinary verification instead of
    // taking the step again without end.
    const auto personalFactorStep = [&] {
        if (lf.hasPersonalFactor()) {
            inPersonalFactorStep_ = true;
            try {
                prepareLfInit(idRecord, engine, false);
            } catch (...) {
                inPersonalFactorStep_ = false;
                throw;
            }
            inPersonalFactorStep_ = false;
            engine.setoMethod(ObjMethod::VOM_INIT);
        } else {
            engine.getActionOutputRecord().addStatusParameter(ObjParam::VO_PROF_LF_STATUS, RetCode::VORN_RC_ALF);
        }
    };
    if (core.getOutVersion() <= 7) {
        lf.cleanLocalFactorBufferMultiuse();
        if (core.wasDirectInit() && !inPersonalFactorStep_) {
            if (!input->isClearEmpty()) {
                usePf_ = input->isActionParameter(ObjParam::VOMP_USE_PERSONAL_FACTOR);
            }
            if (!usePf_) {
                unsupported();
            }
            personalFactorStep();
            return;
        }
    }
    bool finishInit = false;
    if (!input->isClearEmpty()) {
        usePf_ = input->isActionParameter(ObjParam::VOMP_USE_PERSONAL_FACTOR);
        finishInit = input->isActionParameter(ObjParam::VOMP_FINISH_PERSONAL_FACTOR_INIT);
    }
    if (usePf_ && finishInit && !inPersonalFactorStep_) {
        personalFactorStep();
        return;
    }
    const std::int32_t index = findOrCreate(idRecord, ObjMethod::VOM_VERIFY_LF);
    updateLf(idRecord, engine, index);
    if (input->isClearEmpty()) {
        engine.setStatusVorn(RetCode::VORN_RC_NTD);
        return;
    }
    usePf_ = false;
    useCf_ = false;
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (!record) {
            continue;
        }
        if (record->isActionParameter(ObjParam::VOMP_USE_PERSONAL_FACTOR)) {
            usePf_ = true;
        }
        if (record->isActionParameter(ObjParam::VOMP_USE_COMFORT_FACTOR)) {
            useCf_ = true;
        }
        if (record->isActionParameter(ObjParam::VOMP_VORN_MESSAGE) && !linkMessageConfirmed_) {
            const std::string message = record->getStringActionParameter(ObjParam::VOMP_VORN_MESSAGE).value_or("");
            VornCoreActionRecord& reply = engine.getActionOutputRecord();
            if (!core.getIO().confirmGenericTransaction(engine.getSpid(), message)) {
                reply.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_NAU);
                engine.setStatusVorn(RetCode::VORN_RC_OK);
                usePf_ = false;
                useCf_ = false;
                return;
            }
            reply.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_AU);
            if (!usePf_ && !useCf_) {
                engine.setStatusVorn(RetCode::VORN_RC_OK);
                return;
            }
        }
    }
    if (usePf_ || useCf_) {
        postpone(engine, method, true);
    }
}

void VornCoreMgmtObject::verifyLfOnAck(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    requirePosition(findMgmt(idRecord, ObjMethod::VOM_VERIFY_LF), idRecord);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    RetCode status = RetCode::VORN_RC_UNKNOWN;
    if (usePf_) {
        status = lf.verifyLocalFactor(idRecord, engine, ObjParam::VOMP_USE_PERSONAL_FACTOR, false, false);
        engine.setAokPostponedExtObject(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT), ObjMethod::VOM_VERIFY_LF);
    }
    if (useCf_) {
        status = lf.verifyLocalFactor(idRecord, engine, ObjParam::VOMP_USE_COMFORT_FACTOR, false, false);
        engine.setAokPostponedExtObject(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT), ObjMethod::VOM_VERIFY_LF);
    }
    if (status != RetCode::VORN_RC_UNKNOWN) {
        engine.getActionOutputRecord().addStatusParameter(ObjParam::VO_PROF_LF_STATUS, status);
    }
}

void VornCoreMgmtObject::finishVerifyLocalFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                VornCoreIdRecord* linked, const KELMARresponse* response,
                                                VornObjectParameter action) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const auto input = engine.getActionInputRecord();
    const auto& parameters = input->getParameters();
    // Only the first verdict of the record counts.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i]->getParameterName() != ObjParam::VO_PROF_LF_STATUS) {
            continue;
        }
        const auto position = static_cast<std::int32_t>(i);
        const RetCode status = input->getLfStatus(position);
        const AuthVectorType item = input->getLfIndex(position);
        const bool forLinked = linkFactorRequested_ && linked != nullptr;
        if (status == RetCode::VORN_RC_OK) {
            if (usePf_ && item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
                lf.confirmPersonalFactorSuccess(idRecord, engine,
                                                lf.getLocalFactorIndexByAuthVector(item, idRecord.getSpid()), action);
                engine.confirmOffLineAuthReference(idRecord);
                if (forLinked) {
                    const VornLocalFactorIndex factor = lf.getLocalFactorIndexByAuthVector(item, linked->getSpid());
                    if (factor.isFound()) {
                        lf.confirmPersonalFactorSuccess(*linked, engine, factor, action);
                        engine.confirmOffLineAuthReference(*linked);
                    }
                }
            }
            if (useCf_ && item == AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
                lf.confirmComfortFactorSuccess(idRecord, engine, action);
                if (forLinked && lf.getLocalFactorIndexByAuthVector(item, linked->getSpid()).isFound()) {
                    lf.confirmComfortFactorSuccess(*linked, engine, action);
                }
            }
        } else if (usePf_ && !linkFactorRequested_) {
            engine.confirmOffLineAuthReferenceFailure(idRecord);
        }
        break;
    }
    lf.finishAddTheComfortFactor(idRecord, engine);
    if (linkFactorRequested_ && linked != nullptr) {
        lf.finishAddTheComfortFactor(*linked, engine);
    }
    if (response != nullptr) {
        finishCommunication(engine, *response);
    }
}

void VornCoreMgmtObject::prepareLfInit(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                   bool cleanBuffer) {
    VornCoreRunPort& core = engine.getVornCore();
    const auto input = engine.getActionInputRecord();
    const bool verifyNow = core.getOutVersion() >= 8 || core.getSecondaryOutVersion() >= 8;
    // A malformed request fails before the object is created or anything is postponed.
    if (!input->isClearEmpty() && !verifyNow) {
        waitingCommandOf(*input);
        intOf(*input, ObjParam::VO_PAR_WAITING_DELAY);
    }
    if (cleanBuffer) {
        engine.getLocalFactorMain().cleanLocalFactorBufferMultiuse();
    }
    initMgmtObject(idRecord, engine);
    initFactors(idRecord, engine, verifyNow);
}

void VornCoreMgmtObject::verifyOrCreateLfOnAck(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const std::int32_t index = findMgmt(idRecord, ObjMethod::VOM_INIT);
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    const auto report = [&](RetCode status) {
        if (status != RetCode::VORN_RC_UNKNOWN) {
            reply.addStatusParameter(ObjParam::VO_PROF_LF_STATUS, status);
        }
    };
    if (centralReplica_ && lf.isReplicaFactor(shared(idRecord))) {
        if (usePf_) {
            const RetCode status = lf.verifyLocalFactor(idRecord, engine, ObjParam::VOMP_USE_PERSONAL_FACTOR, false, false);
            pfInitStatus_ = status;
            engine.setAokPostponedExtObject(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT), ObjMethod::VOM_INIT);
            report(status);
            return;
        }
        if (useCf_) {
            RetCode status = lf.verifyLocalFactor(idRecord, engine, ObjParam::VOMP_USE_COMFORT_FACTOR, false, false);
            if (status == RetCode::VORN_RC_ALF) {
                status = lf.verifyLocalFactor(idRecord, engine, ObjParam::VOMP_USE_PERSONAL_FACTOR, false, false);
                lf.setPersonalFactorSubstitutesComfortFactor(true);
                pfInitStatus_ = status;
            }
            engine.setAokPostponedExtObject(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT), ObjMethod::VOM_INIT);
            report(status);
            return;
        }
    }
    const auto create = [&](VornObjectParameter kind, AuthVectorType item, bool personal) {
        const VornLocalFactorIndex factor =
            lf.createLocalFactor(idRecord, engine, requirePosition(index, idRecord), kind, item, ObjParam::VOMP_NONE);
        if (personal) {
            pfInitStatus_ = factor.getStatus();
        }
        reply.addStatusParameter(ObjParam::VO_PROF_LF_STATUS, factor.getStatus());
        if (factor.getStatus() == RetCode::VORN_RC_NAU) {
            // The user declined the factor the server asked for: the run was
            // not done, and its wait message tells the server so.
            factorDeclined_ = true;
            engine.setStatusVorn(RetCode::VORN_RC_NAU);
        }
        return factor.getStatus() == RetCode::VORN_RC_OK;
    };
    if (usePf_ && !create(ObjParam::VOMP_USE_PERSONAL_FACTOR, AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, true)) {
        reply.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        return;
    }
    if (useCf_ && !create(ObjParam::VOMP_USE_COMFORT_FACTOR, AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR, false)) {
        reply.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        return;
    }
    reply.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
}

void VornCoreMgmtObject::finishInitLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                     const KELMARresponse& response) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (lf.isPrimaryLfRevocation() && pfInitStatus_ == RetCode::VORN_RC_OK && lf.getReplicaVuxSpid()) {
        lf.createLocalFactorHome(idRecord, engine, AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    }
    if (autoVerifyLocalFactorInit_) {
        finishVerifyLocalFactor(idRecord, engine, linkedIdRecord_.get(), &response, ObjParam::VOMP_NONE);
    } else {
        finishCommunication(engine, response);
    }
}

}  // namespace vorn
