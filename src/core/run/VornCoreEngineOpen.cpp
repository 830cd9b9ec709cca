// VornCoreEngine: the open exchange.
#include "core/run/VornCoreEngine.h"

#include "core/run/VornCoreEngineInternal.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "vocabulary/client/IdRecordStatusType.h"

namespace vorn {

using namespace engine_detail;

// ------------------------------------------------------------------ open

VornCoreEngine::Request VornCoreEngine::iu1(const KELMARresponse& response) {
    if (!response.getIu1()) {
        unsupported();
    }
    const Iu1Type& iu1 = *response.getIu1();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] { return statusReply<Iu1RType>(getStatusVorn(), &KELMARrequest::setIu1R); };
    if (belowVersionFloor()) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return reply();
    }
    spid_ = R5.doVornSpId(iu1.getSpId());
    VornCoreMemory& memory = vornCore_->getMemory();
    index_ = selectIndex();
    actIdRecord_ = memory.findRecord(spid_, index_);
    if (!actIdRecord_ || isGone(actIdRecord_->getIdStatus())) {
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
    if (isRefused(AOType::AO_OPEN)) {
        return refuseRequest_;
    }
    const VornCoreSecurityProfile& profile = profileOf(*actIdRecord_);
    if (!VornCoreMath::isUidValid(profile)) {
        statusVorn_ = VornReturnCode::VORN_RC_UI;
        if (outVersion() <= 5) {
            return reply();
        }
    }
    apType_ = profile.getMethodIndex();
    requireVariant(apType_);
    auto request = authProtocol_->iu1(*actIdRecord_);
    if (!request || !request->getIu1R()) {
        unsupported();
    }
    return request;
}

VornCoreEngine::Request VornCoreEngine::iu2(const KELMARresponse& response) {
    if (!response.getIu2()) {
        unsupported();
    }
    const Iu2Type& iu2 = *response.getIu2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] { return statusReply<Iu2RType>(getStatusVorn(), &KELMARrequest::setIu2R); };
    actIdRecord_ = vornCore_->getMemory().findRecord(R5.doVornSpId(iu2.getSpId()), index_);
    if (!actIdRecord_ || actIdRecord_->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID) {
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    if (actIdRecord_->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
        statusVorn_ = VornReturnCode::VUX_RC_LI;
        return reply();
    }
    if (!VornCoreMath::isSpidEqual(spid_, actIdRecord_->getSpid())) {
        unsupported();
    }
    prepareBinding(*actIdRecord_);
    if (apType_ != profileOf(*actIdRecord_).getMethodIndex()) {
        unsupported();
    }
    if (outVersion() >= 6) {
        preparePushNotificationToken();
        addVornSwVersionName();
    }
    requireVariant(apType_);
    authProtocol_->iu2check(*actIdRecord_, response, "IU");
    doUpdateAllObjects(*actIdRecord_, nullptr, true, true);
    readVuxSwVersionName();
    if (!allActionInputRecords_.empty() &&
        getActionInputRecord()->getAction() == VornObjectMethod::VOM_REPLICA_IDENTITY_LINK) {
        extObjects_->replicaIdentityLink(*actIdRecord_, *this, false);
    }
    auto request = authProtocol_->iu2(*actIdRecord_, response, "IU");
    if (!request || !request->getIu2R()) {
        unsupported();
    }
    return request;
}

}  // namespace vorn
