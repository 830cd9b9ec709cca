// VornCoreEngine: the change and re-change exchanges.
#include "core/run/VornCoreEngine.h"

#include "core/run/VornCoreEngineInternal.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/client/IdRecordStatusType.h"

namespace vorn {

using namespace engine_detail;

// ------------------------------------------------------------------ change and re-change

VornCoreEngine::Request VornCoreEngine::openChange(const KELMARresponse& response, const std::optional<std::string>& spId,
                                                   const std::shared_ptr<SecurityParametersType>& proposal,
                                                   bool rechange) {
    using RecStatus = IdRecordStatusType;
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] {
        return rechange ? statusReply<Rc1RType>(getStatusVorn(), &KELMARrequest::setRc1R)
                        : statusReply<Ic1RType>(getStatusVorn(), &KELMARrequest::setIc1R);
    };
    if (!VornCoreMath::isR3InterfaceVersionValid(R5.doVornVersion(response.getVersion())) || belowVersionFloor()) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return reply();
    }
    VornCoreMemory& memory = vornCore_->getMemory();
    if (firstPass_) {
        spid_ = R5.doVornSpId(spId);
        index_ = selectIndex();
        vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
        if (rechange && isRefused(AOType::AO_RECHANGE)) {
            return refuseRequest_;
        }
        firstPass_ = false;
    } else if (spid_ != R5.doVornSpId(spId)) {
        unsupported();
    }
    if (!VornCoreMath::isSParVersionValid(proposal ? R5.doVornVersion(proposal->getVersion())
                                                   : std::optional<std::string>())) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return reply();
    }
    inpSecProf_ = R5.doVornSecurityProfile(proposal.get(), outVersion());
    apType_ = VornCoreMath::getAuthMethod(inpSecProf_.get());
    if (apType_ == APTypeName::AP_UNKNOWN) {
        statusVorn_ = VornReturnCode::VORN_RC_UPR;
        return reply();
    }
    actIdRecord_ = memory.findRecord(spid_, index_);
    const bool unusable = !actIdRecord_ || (rechange ? actIdRecord_->getIdStatus() == RecStatus::ID_RECORD_STATUS_EMPTY_CYID
                                                     : isGone(actIdRecord_->getIdStatus()));
    if (unusable) {
        vornCore_->getIO().displayEmergencyWarning(VornCoreMessageCode::UNKNOWN_SERVICE_PROVIDER);
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    const VornCoreSecurityProfile& stored = profileOf(*actIdRecord_);
    if (rechange) {
        if (VornCoreMath::isUidInValidityRange(stored)) {
            statusVorn_ = VornReturnCode::VORN_RC_VI;
            // Its status says no more than "KO": the user learns the identity is kept.
            failureMessage_ = VornCoreMessageCode::VALID_ID;
            return reply();
        }
    } else {
        if (isRefused(AOType::AO_CHANGE)) {
            return refuseRequest_;
        }
        if (!VornCoreMath::isUidValid(stored)) {
            statusVorn_ = VornReturnCode::VORN_RC_UI;
            return reply();
        }
    }
    // The profiles follow the proposed variant; the exchange itself runs in the stored one.
    agreeProfiles();
    apType_ = stored.getMethodIndex();
    requireVariant(apType_);
    auto request = authProtocol_->ic1(*actIdRecord_, outputSecProf_.get(), *finalSecProf_);
    if (!request || !request->getIc1R()) {
        unsupported();
    }
    return request;
}

VornCoreEngine::Request VornCoreEngine::ic1(const KELMARresponse& response) {
    if (!response.getIc1()) {
        unsupported();
    }
    return openChange(response, response.getIc1()->getSpId(), response.getIc1()->getSParn(), false);
}

VornCoreEngine::Request VornCoreEngine::rc1(const KELMARresponse& response) {
    if (!response.getRc1()) {
        unsupported();
    }
    auto request = openChange(response, response.getRc1()->getSpId(), response.getRc1()->getSParn(), true);
    const auto& ic1r = request ? request->getIc1R() : nullptr;
    if (!ic1r) {
        return request;
    }
    auto part = std::make_shared<Rc1RType>();
    part->setStatusVorn(ic1r->getStatusVorn());
    part->setSParn(ic1r->getSParn());
    part->setUid(ic1r->getUid());
    part->setRs2(ic1r->getRs2());
    part->setDhpuk1(ic1r->getDhpuk1());
    part->setVornCommit(ic1r->getVornCommit());
    part->setNewVornCommit(ic1r->getNewVornCommit());
    if (outVersion() >= 7) {
        part->setVornInputType(ic1r->getVornInputType());
    }
    auto rechange = std::make_shared<KELMARrequest>();
    rechange->setRc1R(std::move(part));
    return rechange;
}

VornCoreEngine::Request VornCoreEngine::ic2(const KELMARresponse& response) {
    if (!response.getIc2()) {
        unsupported();
    }
    const Ic2Type& ic2 = *response.getIc2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] { return statusReply<Ic2RType>(getStatusVorn(), &KELMARrequest::setIc2R); };
    const OptChars spid = R5.doVornSpId(ic2.getSpId());
    actIdRecord_ = vornCore_->getMemory().findRecord(spid, index_);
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
    vornCore_->getIO().changeDisplaySP(R5.doVornSpDisplayIcon(ic2.getDisplayIconSp()),
                                       R5.doVornSpDisplayName(ic2.getDisplayNameSp()), spid,
                                       R5.doVornUriName(ic2.getHomeUrl()), index_);
    idBuffer_ = VornCoreIdRecord::newIdRecord();
    if (apType_ != profileOf(*actIdRecord_).getMethodIndex()) {
        unsupported();
    }
    statusVorn_ = VornReturnCode::VORN_RC_ERR;
    requireVariant(apType_);
    statusVorn_ = authProtocol_->ic2check(*actIdRecord_, *idBuffer_, *finalSecProf_, response, "IC");
    doUpdateAllObjects(*actIdRecord_, nullptr, true, true);
    if (outVersion() >= 6) {
        if (ic2.getStatusSp() && R5.doVornStatusVORN(ic2.getStatusSp()) == VornReturnCode::VUX_RC_HAR &&
            localFactorMain_->isHomeVux() && !localFactorMain_->isMyHomeVux(spidText())) {
            if (!askHomeVornMap(*actIdRecord_)) {
                return reply();
            }
        }
        addVornSwVersionName();
    }
    if (!allActionInputRecords_.empty() &&
        getActionInputRecord()->getAction() == VornObjectMethod::VOM_REPLICA_IDENTITY_LINK) {
        extObjects_->replicaIdentityLink(*actIdRecord_, *this, false);
    }
    prepareBinding(*actIdRecord_);
    auto request = authProtocol_->ic2(*actIdRecord_, *idBuffer_, *finalSecProf_, response, "IC");
    if (!request || !request->getIc2R()) {
        unsupported();
    }
    return request;
}

VornCoreEngine::Request VornCoreEngine::ic3(const KELMARresponse& response) {
    if (!response.getIc3()) {
        unsupported();
    }
    const Ic3Type& ic3 = *response.getIc3();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const OptChars spid = R5.doVornSpId(ic3.getSpId());
    actIdRecord_ = vornCore_->getMemory().findRecord(spid, index_);
    if (!actIdRecord_ || !VornCoreMath::isSpidEqual(spid_, actIdRecord_->getSpid()) ||
        !VornCoreMath::isSpidEqual(spid, idBuffer_->getSpid())) {
        dropUnconfirmed(idBuffer_);
        unsupported();
    }
    preparePushNotificationToken();
    if (apType_ != profileOf(*actIdRecord_).getMethodIndex()) {
        unsupported();
    }
    requireVariant(apType_);
    // The server takes the new identity with the reply made here.
    vornCore_->commitToNextRequest();
    auto request = authProtocol_->ic3(*actIdRecord_, getStatusVorn(), response);
    // The new identity takes the old one's place only when the server confirmed
    // it and every check of the exchange held.
    const bool commit = R5.doVornStatusSP(ic3.getStatusSp()) == VornReturnCode::VORN_RC_OK &&
                        authProtocol_->getCheckErrorCount() == 0;
    readVuxSwVersionName();
    if (commit) {
        confirmSwUpgrade(*actIdRecord_);
    }
    if (outVersion() >= 6) {
        extObjects_->setLfSupport(*idBuffer_, *this);
        extObjects_->setOffLineSupport(*idBuffer_, *this);
        authProtocol_->newHwCheckReference(*idBuffer_);
    }
    if (commit && outVersion() >= 10 && idBuffer_->getSecurityProfile()) {
        const auto mode = idBuffer_->getSecurityProfile()->getHomeVuxMode();
        if (mode == HomeVuxMode::HOME_VUX_MODE_ACTIVE) {
            setNewHomeVuxGuiUrl(idBuffer_->getSecurityProfile()->getHomeVuxGuiUrl());
            if (profileOf(*actIdRecord_).getHomeVuxMode() != HomeVuxMode::HOME_VUX_MODE_ACTIVE) {
                vornCore_->setEnforcedHomeVux(!localFactorMain_->isHomeVux());
            }
        } else if (mode == HomeVuxMode::HOME_VUX_MODE_PASSIVE) {
            setNewHomeVuxGuiUrl(idBuffer_->getSecurityProfile()->getHomeVuxGuiUrl());
            vornCore_->setEnforcedHomeVux(false);
        }
    }
    if (commit) {
        vornCore_->getMemory().changeRecord(*actIdRecord_, idBuffer_);
    } else {
        statusVorn_ = VornReturnCode::VORN_RC_CR;
        dropUnconfirmed(idBuffer_);
    }
    return request;
}

}  // namespace vorn
