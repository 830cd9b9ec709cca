// VornCoreEngine: the exchange with a secondary server.
#include "core/run/VornCoreEngine.h"

#include "core/run/VornCoreEngineInternal.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "vocabulary/client/IdRecordStatusType.h"

namespace vorn {

using namespace engine_detail;

// ------------------------------------------------------------------ secondary exchange

VornCoreEngine::Request VornCoreEngine::sx1r(const KELMARresponse& response) {
    if (!response.getSx1R()) {
        unsupported();
    }
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    if (!VornCoreMath::isR3InterfaceVersionValid(R5.doVornVersion(response.getVersion()))) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return R5.doErrorMessage(getStatusVorn());
    }
    secSpid_ = R5.doVornSpId(response.getSx1R()->getSpId());
    actSecIdRecord_ = vornCore_->getMemory().findRecord(secSpid_, index_);
    if (!actSecIdRecord_) {
        statusVorn_ = VornReturnCode::VORN_RC_USSP;
        actSecIdRecord_ = VornCoreIdRecord::newIdRecord();
        return statusReply<Sx2Type>(getStatusVorn(), &KELMARrequest::setSx2);
    }
    // An expired identity still serves a current primary run talking to an older secondary server.
    const bool expiredAllowed = outVersion() >= 6 && vornCore_->getSecondaryOutVersion() < 6;
    if (!VornCoreMath::isUidValid(profileOf(*actSecIdRecord_)) && !expiredAllowed) {
        statusVorn_ = VornReturnCode::VORN_RC_UI;
        return R5.doErrorMessage(getStatusVorn());
    }
    apType_ = profileOf(*actSecIdRecord_).getMethodIndex();
    requireVariant(apType_);
    auto request = authProtocol_->sx1r(*actSecIdRecord_);
    if (!request || !request->getSx2()) {
        unsupported();
    }
    return request;
}

VornCoreEngine::Request VornCoreEngine::sx2r(const KELMARresponse& response, bool dynamicAnticopy) {
    using ObjType = EOPTypeName;
    using ObjMethod = VornObjectMethod;
    if (!response.getSx2R()) {
        unsupported();
    }
    if (!VornCoreMath::isSpidEqual(secSpid_, R5.doVornSpId(response.getSx2R()->getSpId()))) {
        unsupported();
    }
    if (!actSecIdRecord_ || actSecIdRecord_->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
        statusVorn_ = VornReturnCode::VORN_RC_USSP;
        return statusReply<Sx3Type>(getStatusVorn(), &KELMARrequest::setSx3);
    }
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    cleanInputAuthVector();
    requireVariant(apType_);
    authProtocol_->sx2rCheck(*actSecIdRecord_, response, "SX");
    doUpdateAllObjects(*actSecIdRecord_, nullptr, false, secondaryUpdate_);
    if (oType_ == ObjType::EOP_TYPE_0_VORN_MGMT) {
        if (oMethod_ == ObjMethod::VOM_IDENTITY_LINK || oMethod_ == ObjMethod::VOM_ONE_TIME_LINK) {
            extObjects_->secondaryLink(*this, true);
        } else if (oMethod_ == ObjMethod::VOM_REPLICA_IDENTITY_LINK) {
            extObjects_->secondaryLink(*this, false);
        }
    }
    if (vornCore_->getSecondaryOutVersion() >= 6) {
        preparePushNotificationToken();
        addVornSwVersionName();
    }
    if (!allActionInputRecords_.empty() && getActionInputRecord()->getAction() == ObjMethod::VOM_REPLICA_IDENTITY_LINK) {
        extObjects_->replicaIdentityLink(*actSecIdRecord_, *this, false);
    }
    auto request = authProtocol_->sx2r(*actSecIdRecord_, response, "SX", dynamicAnticopy);
    const auto input = getActionInputRecord();
    if (!input->isClearEmpty() && input->isActionParameter(VornObjectParameter::VOMP_R_STATUS) &&
        input->getExtObjectStatus(VornObjectParameter::VOMP_R_STATUS) == VornReturnCode::VORN_RC_REP &&
        input->isActionParameter(VornObjectParameter::VOMP_SYNC_LF_STATUS) &&
        input->getExtObjectStatus(VornObjectParameter::VOMP_SYNC_LF_STATUS) == VornReturnCode::VORN_RC_OK) {
        input->addActionParameter(VornObjectParameter::VO_PAR_WAITING_MESSAGE,
                                  std::string(*WaitMessage(WaitMessage::WAIT_MESSAGE_XW).getValue()));
        if (actIdRecord_) {
            extObjects_->prepareLfInit(*actIdRecord_, *this, false);
        }
        extObjects_->setCentralReplica(true);
        setAokPostponedExtObject(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_INIT);
    }
    return request;
}

void VornCoreEngine::sx3r(const KELMARresponse& response) {
    if (!response.getSx3R() || !actSecIdRecord_) {
        unsupported();
    }
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    cleanActionParameters();
    cleanInputAuthVector();
    requireVariant(apType_);
    authProtocol_->sx3r(*actSecIdRecord_, *vornCore_, response);
    readVuxSwVersionName();
    confirmSwUpgrade(*actSecIdRecord_);
    // A session key that is not genuine ends the exchange as an error: no key,
    // no return name for the caller.
    if (authProtocol_->secondaryCheckFailed()) {
        statusVorn_ = VornReturnCode::VORN_RC_ERR;
    } else {
        readSecondaryVornReturnName();
    }
    if (aokPostponedExtObject_ && actIdRecord_) {
        extObjects_->verifyOrCreateLfOnAck(*actIdRecord_, *this);
    }
    clearExtObjectTemporaryFlags();
}

VornCoreEngine::Request VornCoreEngine::sxw(const KELMARresponse& previous) {
    if (!actSecIdRecord_) {
        unsupported();
    }
    auto request = authProtocol_->sxw(*actSecIdRecord_, previous);
    request->setAuthId(R5.doR5Authid(vornCore_->getAuthId2()));
    return request;
}

void VornCoreEngine::sxwr(const KELMARresponse& response) {
    if (!response.getSxwr() || !actSecIdRecord_) {
        unsupported();
    }
    cleanActionParameters();
    cleanInputAuthVector();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    authProtocol_->sxwrCheck(*actSecIdRecord_, response);
    if (authProtocol_->secondaryCheckFailed()) {
        statusVorn_ = VornReturnCode::VORN_RC_ERR;
    } else {
        readSecondaryVornReturnName();
    }
}

void VornCoreEngine::readSecondaryVornReturnName() {
    for (const auto& record : allActionInputRecords_) {
        if (record && record->isActionParameter(VornObjectParameter::VOMP_SECONDARY_VORN_RETURN_NAME)) {
            vornCore_->setSecondaryVornReturnName(
                record->getCharActionParameter(VornObjectParameter::VOMP_SECONDARY_VORN_RETURN_NAME));
            return;
        }
    }
}

}  // namespace vorn
