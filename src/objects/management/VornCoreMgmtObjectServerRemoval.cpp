// VornCoreMgmtObject: the removal of a server and the fix code.
#include "objects/management/VornCoreMgmtObject.h"

#include "core/ports/VornCoreEnv.h"
#include "core/records/VornCoreEventRecord.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/run/VornCoreInput.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreMemory.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "vocabulary/client/IdRecordStatusType.h"
#include "objects/management/VornCoreMgmtObjectInternal.h"

namespace vorn {

using namespace object0_detail;

// ------------------------------------------------------------------ server removal and fix code

VornReturnCode VornCoreMgmtObject::doOneVuxRemove(VornCoreEnginePort& engine, const VornCoreIdRecord& removed,
                                                 std::int64_t timeStamp, const OptChars& eventId, bool replica) {
    VornCoreMemory& memory = engine.getCoreMemory();
    const auto event = memory.findEvent(eventId, engine.getIndex(), VornCoreEventType::VORN_EVENT_TYPE_VUX_DELETE);
    if (event && event->getTimeStamp() == timeStamp && event->getSpid() == removed.getSpid()) {
        return RetCode::VORN_RC_OK;  // the removal was made before
    }
    const std::string& url = requireUrl(removed.getVuxUrl());
    auto request = mgmtRequest(replica ? ObjMethod::VOM_EXECUTE_VUX_REPLICA_REMOVE : ObjMethod::VOM_EXECUTE_VUX_REMOVE);
    request->addActionParameter(ObjParam::VOMP_SYNC_REMOVED_VUX_ID, removed.getSpid(), chars(removed.getVuxUrl()));
    auto nested = engine.getVornCore().newVornCore();
    VornCoreEnginePort& nestedEngine = enginePort(*nested);
    if (replica) {
        nestedEngine.setReplicaDelete(true);
    }
    nestedEngine.setPrimaryVornCore(&engine.getVornCore());
    if (engine.isAsked()) {
        nestedEngine.setAsked();
    }
    engine.setMyRevocation(true);
    const RetCode status = exchange(*nested, nullptr, url, removed.getSpid(), {request}, 0, true, false);
    // The event is kept only once the server has done the removal (or no
    // longer knows the user), so a failed removal is tried again when it is
    // reported again.
    if (status != RetCode::VORN_RC_OK && status != RetCode::VUX_RC_UU) {
        return status == RetCode::VORN_RC_UNKNOWN ? RetCode(RetCode::VORN_RC_ERR) : status;
    }
    auto done = std::make_shared<VornCoreEventRecord>(eventId, timeStamp, VornCoreEventType::VORN_EVENT_TYPE_VUX_DELETE,
                                                      engine.getIndex());
    done->setSpid(removed.getSpid());
    memory.addEvent(std::move(done));
    engine.getLocalFactorMain().removeTheVuxLfs(removed.getSpid());
    forgetRemovedIdentity(engine, removed);
    return RetCode::VORN_RC_OK;
}

// A server that took its removal erases the identity here in the same
// exchange; one that cannot (a server of generation 5) or that no longer knows
// the user leaves it on. The identity goes then as the erase takes it: marked
// removed, off the user's list, so that nothing is sent to that server for it
// any more.
void VornCoreMgmtObject::forgetRemovedIdentity(VornCoreEnginePort& engine, const VornCoreIdRecord& removed) {
    const auto status = removed.getIdStatus();
    if (status == IdRecordStatusType::ID_RECORD_STATUS_REMOVED ||
        status == IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED) {
        return;
    }
    const auto record = engine.getCoreMemory().findRecord(removed.getSpid(), engine.getIndex());
    if (!record || record.get() != &removed) {
        return;
    }
    record->deleteIdRecord(engine.getLocalFactorMain());
    engine.getVornCore().getIO().deleteDisplaySP(record->getSpid(), engine.getIndex());
}

bool VornCoreMgmtObject::isVuxRemove(VornCoreEnginePort& engine) const {
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (record && record->isActionParameter(ObjParam::VOMP_SYNC_REMOVED_VUX_ID)) {
            return true;
        }
    }
    return false;
}

std::optional<VornCoreResult> VornCoreMgmtObject::fixCodeQr(const VornCoreInput& input, std::int32_t index,
                                                           const VornCoreEnv& env,
                                                           const std::shared_ptr<VornSender>& sender) {
    return fixCode(input.getVuxUrl(), index, env, sender, input);
}

std::optional<VornCoreResult> VornCoreMgmtObject::fixCode(const std::optional<std::string>& url, std::int32_t index,
                                                         const VornCoreEnv& env,
                                                         const std::shared_ptr<VornSender>& sender,
                                                         const VornCoreInput& input) {
    const std::string& target = requireUrl(url);
    auto core = VornCoreRunPort::create(index, env, sender);
    VornCoreEnginePort& e = enginePort(*core);
    try {
        exchange(*core, &core->getEngine(), target, CharArray(), {mgmtRequest(ObjMethod::VOM_VORN_FIX_CODE)}, 0, false, true);
        e.addSxSpid(e.getSecSpid());
    } catch (const Exception& error) {
        if (!isSecondaryCommunicationError(error)) {
            throw;
        }
        e.setStatusVorn(RetCode::VORN_RC_NTE);
    }
    if (e.getStatusVorn() != RetCode::VORN_RC_OK) {
        e.setSpid(e.getSecSpid());
        e.setFinalGuiSignals(e.getStatusVorn());
        return std::nullopt;
    }
    env.getIO().showDisplay(e.getSecSpid(), core->getGuiControl(), e.getIndex());
    const auto server = e.getActSecIdRecord();
    if (!server) {
        unsupported();
    }
    const std::int32_t mgmt = requirePosition(findOrCreate(*server, ObjMethod::VOM_VORN_LOCAL_LINK), *server);
    e.getLocalFactorMain().updateLfWithLink(server, core->getEngine(), server->getExtObjectRecord(mgmt),
                                            e.getAllActionInputRecords(), localLink_.get());
    auto second = mgmtRequest(ObjMethod::VOM_VORN_FIX_CODE);
    if (const auto parameters = input.getLocalParameters()) {
        for (const auto& parameter : *parameters) {
            second->addActionParameter(ObjParam::VO_PAR_LOCAL_PARAMETER,
                                       VornCoreValueConvertor::ref.doVornLocalParameterName(&parameter),
                                       VornCoreValueConvertor::ref.doVornLocalParameterValue(&parameter));
        }
    }
    e.setActionOutputRecord(std::move(second));
    core->secondaryVuxWaitServiceCall(target);
    RetCode status = RetCode::VORN_RC_UNKNOWN;
    const auto answer = e.getActionInputRecord();
    if (!answer->isClearEmpty() && answer->isActionParameter(ObjParam::VOMP_R_STATUS)) {
        status = statusOf(*answer, ObjParam::VOMP_R_STATUS);
    }
    VornCoreResult result;
    if (status == RetCode::VORN_RC_OK && answer->isActionParameter(ObjParam::VOMP_R_RETURN_URI)) {
        for (std::int32_t i = 0;; ++i) {
            const OptChars name = answer->getCharActionParameter(ObjParam::VO_PAR_LOCAL_PARAMETER, i);
            if (!name) {
                break;
            }
            const auto local = VornCoreValueConvertor::ref.doR5LocalParameter(
                name, answer->getCharSecondaryActionParameter(ObjParam::VO_PAR_LOCAL_PARAMETER, i));
            if (local) {
                result.addLocalParameters(*local);
            }
        }
        result.setVornReturnName(answer->getStringActionParameter(ObjParam::VOMP_R_RETURN_URI));
        result.setVersion(VornCoreValueConvertor::ref.doR5LocalInterfaceVersion());
        result.setAuthId(core->getAuthId2());
        result.setAuthKey(core->getSecAuthKey());
        result.setVornFinalAction(VornFinalActionType(VornFinalActionType::OPEN_URL));
    } else {
        result.setVornFinalAction(VornFinalActionType(VornFinalActionType::NOTHING_TO_DO));
    }
    e.setSpid(e.getSecSpid());
    if (status == RetCode::VORN_RC_OK || status == RetCode::VORN_RC_NTD) {
        e.setStatusVorn(RetCode::VORN_RC_OK);
        e.setFinalGuiSignals(RetCode::VORN_RC_OK);
    } else {
        e.setFinalGuiSignals(RetCode::VORN_RC_ERR);
    }
    return result;
}

}  // namespace vorn
