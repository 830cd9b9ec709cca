// VornCoreEngine: the init and re-init exchanges, with the version, proposal and profile checks they open with.
#include "core/run/VornCoreEngine.h"

#include <algorithm>

#include "core/run/VornCoreEngineInternal.h"
#include "core/run/VornCoreEngineSettings.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/client/IdRecordStatusType.h"

namespace vorn {

using namespace engine_detail;

// ------------------------------------------------------------------ init

bool VornCoreEngine::belowVersionFloor() const { return outVersion() < VornCoreEngineSettings::get()->outVersionFloor; }

std::int32_t VornCoreEngine::selectIndex() {
    return vornCommunication_ ? vornCore_->getMemory().getSystemIndex(spid_, index_)
                              : vornCore_->getIO().getCurrentUserProfile(spid_);
}

bool VornCoreEngine::askHomeVornMap(VornCoreIdRecord& record) {
    try {
        const auto map = extObjects_->getHomeVornMap(spid_, vornCore_->getVuxUrl(), record, *this);
        if (getStatusVorn() != VornReturnCode::VORN_RC_OK) {
            return false;
        }
        if (map && !map->isClearEmpty()) {
            allActionOutputRecords_.push_back(map);
        }
        return true;
    } catch (const Exception& e) {
        if (e.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR)) {
            statusVorn_ = VornReturnCode::VORN_RC_SCE;
            return false;
        }
        throw;
    }
}

// A new identity the server did not confirm is marked temporarily removed. One
// that never reached the memory is only marked and its key wiped: there is no
// stored self to refresh, and the provider's replica factor belongs to the
// identity that stays.
void VornCoreEngine::dropUnconfirmed(const RecordPtr& record) {
    {
        std::lock_guard lock(vornCore_->getStore().getStoreLock());
        const auto& stored = vornCore_->getStore().peekMemory();
        if (std::find(stored.begin(), stored.end(), record) != stored.end()) {
            record->deleteTmpIdRecord(*localFactorMain_);
            return;
        }
    }
    record->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED);
    record->clearPrivateKey();
}

void VornCoreEngine::setNewHomeVuxGuiUrl(const std::optional<std::string>& url) {
    localFactorMain_->setNewMyHomeVuxGuiUrl(url);
}

bool VornCoreEngine::acceptProposal(const std::shared_ptr<SecurityParametersType>& proposal) {
    if (!VornCoreMath::isSParVersionValid(proposal ? R5.doVornVersion(proposal->getVersion())
                                                   : std::optional<std::string>())) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return false;
    }
    inpSecProf_ = R5.doVornSecurityProfile(proposal.get(), outVersion());
    apType_ = VornCoreMath::getAuthMethod(inpSecProf_.get());
    // The first variant without a key agreement would send the session key in the clear.
    if (apType_ == APTypeName::AP_UNKNOWN ||
        (apType_ == APTypeName::AP_4_UKP && !VornCoreMath::isKeyAgreement(*inpSecProf_) &&
         !VornCoreEngineSettings::get()->allowPlainSessionKey)) {
        statusVorn_ = VornReturnCode::VORN_RC_UPR;
        return false;
    }
    return true;
}

void VornCoreEngine::agreeProfiles() {
    outputSecProf_ = VornCoreMath::getSecurityParametersLocalControl(localFactorMain_->getLocalSecurityProfile(), apType_);
    finalSecProf_ = VornCoreMath::getFinalSecurityParameters(apType_, *inpSecProf_, outputSecProf_.get());
}

VornCoreEngine::Request VornCoreEngine::ii1(const KELMARresponse& response, bool checkUnique, bool refuseAnyDuplicate) {
    using RecStatus = IdRecordStatusType;
    if (!response.getIi1()) {
        unsupported();
    }
    const Ii1Type& ii1 = *response.getIi1();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&](const OptBytes& uid = std::nullopt) {
        return statusReply<Ii1RType>(getStatusVorn(), &KELMARrequest::setIi1R, uid);
    };
    localFactorMain_->resetVornSharedSecret();
    VornCoreMemory& memory = vornCore_->getMemory();
    if (firstPass_) {
        spid_ = R5.doVornSpId(ii1.getSpId());
        if (!vornCommunication_) {
            index_ = vornCore_->getIO().getCurrentUserProfile(spid_);
        }
        vornCore_->getIO().newDisplaySP(R5.doVornSpDisplayIcon(ii1.getDisplayIconSp()),
                                        R5.doVornSpDisplayName(ii1.getDisplayNameSp()), spid_,
                                        R5.doVornUriName(ii1.getHomeUrl()), index_);
        vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
        if (isRefused(AOType::AO_INIT)) {
            return refuseRequest_;
        }
        if (!VornCoreMath::isR3InterfaceVersionValid(R5.doVornVersion(response.getVersion())) ||
            belowVersionFloor()) {
            statusVorn_ = VornReturnCode::VORN_RC_UV;
            return reply();
        }
        if (checkUnique) {
            if (!memory.isSpidUnique(spid_, index_)) {
                const auto stored = memory.findRecord(spid_, index_);
                const bool revoked = stored && stored->getIdStatus() == RecStatus::ID_RECORD_STATUS_REVOKED;
                const OptBytes storedUid = stored ? stored->getUid() : std::nullopt;
                if (refuseAnyDuplicate) {
                    statusVorn_ = revoked ? VornReturnCode::VORN_RC_PIR : VornReturnCode::VORN_RC_DI;
                    return reply(storedUid);
                }
                // The run's own identity counts as not removed when there is none.
                const bool runRemoved = actIdRecord_ && (actIdRecord_->getIdStatus() == RecStatus::ID_RECORD_STATUS_REMOVED ||
                                                         actIdRecord_->getIdStatus() == RecStatus::ID_RECORD_STATUS_TMP_REMOVED);
                if (!revoked && !runRemoved) {
                    statusVorn_ = VornReturnCode::VORN_RC_DI;
                    return reply(storedUid);
                }
            }
            if (isReplicaDuplicity()) {
                statusVorn_ = VornReturnCode::VORN_RC_DGR;
                return reply();
            }
        }
        firstPass_ = false;
    } else if (spid_ != R5.doVornSpId(ii1.getSpId())) {
        unsupported();
    }
    if (!acceptProposal(ii1.getSPar())) {
        return reply();
    }
    agreeProfiles();
    if (!memory.isFreeSpace()) {
        unsupported();
    }
    idBuffer_ = VornCoreIdRecord::newIdRecord();
    if (const auto stored = memory.findRecord(spid_, index_)) {
        stored->copyExtObjectRecords(*idBuffer_);
    }
    requireVariant(apType_);
    auto request = authProtocol_->ii1(outputSecProf_.get(), *finalSecProf_, response);
    if (!request || !request->getIi1R()) {
        unsupported();
    }
    return request;
}

VornCoreEngine::Request VornCoreEngine::ii2(const KELMARresponse& response, bool sendVuxMap) {
    if (!response.getIi2()) {
        unsupported();
    }
    const Ii2Type& ii2 = *response.getIi2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    if (!VornCoreMath::isSpidEqual(spid_, R5.doVornSpId(ii2.getSpId()))) {
        unsupported();
    }
    requireVariant(apType_);
    authProtocol_->ii2check(*finalSecProf_, response, "II");
    if (outVersion() >= 6) {
        if (localFactorMain_->isHomeVux()) {
            if (!localFactorMain_->isMyHomeVux(spidText())) {
                if (!vornCommunication_ && !replicaIdentityLinkInit_) {
                    if (!askHomeVornMap(*idBuffer_)) {
                        return statusReply<Ii2RType>(getStatusVorn(), &KELMARrequest::setIi2R);
                    }
                } else if (vornCommunication_) {
                    secondaryVornCore_ = primaryVornCore_;
                }
            }
        } else if (sendVuxMap) {
            extObjects_->writeVuxMap(*idBuffer_, *this);
        }
        extObjects_->asyncInitMgmtObject(*idBuffer_, *this, secondaryVornCore_);
        preparePushNotificationToken();
        prepareRfInit();
        addVornSwVersionName();
    }
    auto request = authProtocol_->ii2(*finalSecProf_, *idBuffer_, response, "II");
    actIdRecord_ = idBuffer_;
    return request;
}

VornCoreEngine::Request VornCoreEngine::ii3(const KELMARresponse& response, bool syncMaps) {
    using RecStatus = IdRecordStatusType;
    if (!response.getIi3()) {
        unsupported();
    }
    const Ii3Type& ii3 = *response.getIi3();
    if (!VornCoreMath::isSpidEqual(spid_, R5.doVornSpId(ii3.getSpId())) || !idBuffer_->getSecurityProfile() ||
        apType_ != idBuffer_->getSecurityProfile()->getMethodIndex()) {
        unsupported();
    }
    requireVariant(apType_);
    authProtocol_->ii3(*finalSecProf_, *idBuffer_, *vornCore_, response);
    authProtocol_->aok(*idBuffer_, *vornCore_, response);
    readVuxSwVersionName();
    doInitHwReferenceUpgrade(*idBuffer_);
    // What binds the client beyond this identity waits for the server's confirmation.
    const bool confirmed = R5.doVornStatusSP(ii3.getStatusSp()) == VornReturnCode::VORN_RC_OK;
    const VornCoreSecurityProfile& profile = *idBuffer_->getSecurityProfile();
    if (outVersion() >= 10 && confirmed) {
        localFactorMain_->createReplicaFactor(*idBuffer_, *this, false);
        const auto mode = profile.getHomeVuxMode();
        if (mode == HomeVuxMode::HOME_VUX_MODE_ACTIVE) {
            setNewHomeVuxGuiUrl(profile.getHomeVuxGuiUrl());
            if (localFactorMain_->isHomeVux()) {
                vornCore_->setEnforcedHomeVux(false);
            } else {
                vornCore_->setEnforcedHomeVux(true);
                idBuffer_->setEnforcedHomeVuxInitFlag(true);
            }
        } else if (mode == HomeVuxMode::HOME_VUX_MODE_PASSIVE) {
            setNewHomeVuxGuiUrl(profile.getHomeVuxGuiUrl());
            vornCore_->setEnforcedHomeVux(false);
        }
    }
    extObjects_->asyncInitMgmtObject(*idBuffer_, *this, secondaryVornCore_);
    if (outVersion() >= 6) {
        extObjects_->setHomeVux(*idBuffer_, *this);
        if (confirmed && syncMaps && localFactorMain_->isMyHomeVux(spidText())) {
            extObjects_->syncVornMaps(*this);
        }
        extObjects_->setLfSupport(*idBuffer_, *this);
        extObjects_->setOffLineSupport(*idBuffer_, *this);
        authProtocol_->newHwCheckReference(*idBuffer_);
        doUpdateAllObjects(*idBuffer_, nullptr, true, true);
    }
    if (confirmed) {
        confirmSwUpgrade(*idBuffer_);
        VornCoreMemory& memory = vornCore_->getMemory();
        const auto stored = memory.findRecord(idBuffer_->getSpid(), index_);
        if (stored) {
            const auto status = stored->getIdStatus();
            if (status != RecStatus::ID_RECORD_STATUS_REVOKED && status != RecStatus::ID_RECORD_STATUS_REMOVED &&
                status != RecStatus::ID_RECORD_STATUS_TMP_REMOVED && status != RecStatus::ID_RECORD_STATUS_EMPTY_CYID && !revokedRf_) {
                unsupported();
            }
            if (revokedRf_) {
                stored->deleteIdRecordOnly(*localFactorMain_);
            }
        }
        memory.addRecord(idBuffer_);
        actIdRecord_ = idBuffer_;
    } else {
        dropUnconfirmed(idBuffer_);
    }
    spid_ = idBuffer_->getSpid();
    if (allActionInputRecords_.empty()) {
        return nullptr;
    }
    bool produced = false;
    if (getActionInputRecord()->getAction() == VornObjectMethod::VOM_REPLICA_IDENTITY_LINK) {
        produced = extObjects_->replicaIdentityLink(*idBuffer_, *this, true) || produced;
    }
    produced = extObjects_->implicitInit(EOPTypeName::EOP_TYPE_1_CRYPTO, *idBuffer_, *this) || produced;
    produced = extObjects_->implicitInit(EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL, *idBuffer_, *this) || produced;
    if (!produced) {
        return nullptr;
    }
    return authProtocol_->ii3r(*idBuffer_, response, "II");
}

void VornCoreEngine::prepareRfInit() {
    const auto reference = localFactorMain_->getReplicaReference(spid_);
    if (reference && reference->revokedId != kNone) {
        getActionOutputRecord().addActionParameter(VornObjectParameter::VOMP_SYNC_RF_REVOKED_REFERENCE_ID,
                                                   reference->revokedId);
    }
}

// ------------------------------------------------------------------ re-init

VornCoreEngine::Request VornCoreEngine::ri1(const KELMARresponse& response) {
    if (!response.getRi1()) {
        unsupported();
    }
    const Ri1Type& ri1 = *response.getRi1();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] { return statusReply<Ri1RType>(getStatusVorn(), &KELMARrequest::setRi1R); };
    if (!VornCoreMath::isR3InterfaceVersionValid(R5.doVornVersion(response.getVersion())) || belowVersionFloor()) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return reply();
    }
    VornCoreMemory& memory = vornCore_->getMemory();
    if (firstPass_) {
        spid_ = R5.doVornSpId(ri1.getSpId());
        index_ = selectIndex();
        if (!memory.isSpidDuplicit(spid_, index_)) {
            statusVorn_ = VornReturnCode::VORN_RC_MI;
            return reply();
        }
        const auto stored = memory.findRecord(spid_, index_);
        if (!stored || stored->getVuxUrl() != vornCore_->getVuxUrl()) {
            statusVorn_ = VornReturnCode::VORN_RC_FAD;
            return reply();
        }
        vornCore_->getIO().newDisplaySP(R5.doVornSpDisplayIcon(ri1.getDisplayIconSp()),
                                        R5.doVornSpDisplayName(ri1.getDisplayNameSp()), spid_,
                                        R5.doVornUriName(ri1.getHomeUrl()), index_);
        vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
        firstPass_ = false;
    } else if (spid_ != R5.doVornSpId(ri1.getSpId())) {
        unsupported();
    }
    if (!acceptProposal(ri1.getSPar())) {
        return reply();
    }
    if (isRefused(AOType::AO_REINIT)) {
        return refuseRequest_;
    }
    agreeProfiles();
    idBuffer_ = VornCoreIdRecord::newIdRecord();
    KELMARresponse copy;
    auto ii1 = std::make_shared<Ii1Type>();
    ii1->setSPar(ri1.getSPar());
    ii1->setSpId(ri1.getSpId());
    ii1->setUidSp(ri1.getUidSp());
    ii1->setSppuk(ri1.getSppuk());
    ii1->setEsppuk(ri1.getEsppuk());
    ii1->setDhpuk1(ri1.getDhpuk1());
    ii1->setDisplayNameSp(ri1.getDisplayNameSp());
    ii1->setDisplayIconSp(ri1.getDisplayIconSp());
    copy.setIi1(std::move(ii1));
    requireVariant(apType_);
    const auto initReply = authProtocol_->ii1(outputSecProf_.get(), *finalSecProf_, copy);
    if (!initReply || !initReply->getIi1R()) {
        unsupported();
    }
    const Ii1RType& from = *initReply->getIi1R();
    auto part = std::make_shared<Ri1RType>();
    part->setStatusVorn(from.getStatusVorn());
    part->setSPar(from.getSPar());
    part->setUidVorn(from.getUidVorn());
    part->setUipk(from.getUipk());
    part->setEuipk(from.getEuipk());
    part->setDhpuk2(from.getDhpuk2());
    part->setRs2(from.getRs2());
    part->setDhpuk1(from.getDhpuk1());
    if (outVersion() >= 7) {
        part->setVornInputType(from.getVornInputType());
    }
    const auto replaced = memory.findRecord(spid_, index_);
    part->setOldUid(R5.doR5Uid(replaced ? replaced->getUid() : std::nullopt));
    auto request = std::make_shared<KELMARrequest>();
    request->setRi1R(std::move(part));
    return request;
}

VornCoreEngine::Request VornCoreEngine::ri2(const KELMARresponse& response) {
    if (!response.getRi2()) {
        unsupported();
    }
    const Ri2Type& ri2 = *response.getRi2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    if (!VornCoreMath::isSpidEqual(spid_, R5.doVornSpId(ri2.getSpId()))) {
        unsupported();
    }
    if (outVersion() >= 6) {
        // The server revokes this identity's replica factor once it sent this
        // message, whatever becomes of the re-init, and takes only the revoked
        // form from then on: the factor goes here, and the file holds that
        // before anything else is sent. Resetting the home server waits for
        // the server's confirmation of the new identity (ri3).
        localFactorMain_->removeMyReplicaFactor(spid_, std::nullopt, false);
        requireSaved(vornCore_->getStore().syncStore());
        if (localFactorMain_->isHomeVux() && !localFactorMain_->isMyHomeVux(spidText())) {
            if (vornCommunication_) {
                secondaryVornCore_ = primaryVornCore_;
            } else if (!askHomeVornMap(*idBuffer_)) {
                return statusReply<Ri2RType>(getStatusVorn(), &KELMARrequest::setRi2R);
            }
        }
        extObjects_->writeVuxMap(*idBuffer_, *this);
        preparePushNotificationToken();
        addVornSwVersionName();
    }
    requireVariant(apType_);
    KELMARresponse copy;
    auto ii2 = std::make_shared<Ii2Type>();
    ii2->setStatusSp(ri2.getStatusSp());
    ii2->setSpId(ri2.getSpId());
    ii2->setUidSp(ri2.getUidSp());
    ii2->setSppuk(ri2.getSppuk());
    ii2->setEX(ri2.getEX());
    ii2->setDhpuk2(ri2.getDhpuk2());
    ii2->setSchnorrE(ri2.getSchnorrE());
    ii2->setSY(ri2.getSY());
    copy.setIi2(std::move(ii2));
    authProtocol_->ii2check(*finalSecProf_, copy, "RI");
    const auto initReply = authProtocol_->ii2(*finalSecProf_, *idBuffer_, copy, "RI");
    actIdRecord_ = idBuffer_;
    if (!initReply || !initReply->getIi2R()) {
        unsupported();
    }
    Ii2RType& from = *initReply->getIi2R();
    auto part = std::make_shared<Ri2RType>();
    part->setStatusVorn(from.getStatusVorn());
    part->setUidVorn(from.getUidVorn());
    part->setUipk(from.getUipk());
    part->setMgmtVorn(from.getMgmtVorn());
    part->setVornInputType(from.getVornInputType());
    part->getAuthenticationVector().clear();
    for (const auto& v : from.getAuthenticationVector()) {
        part->getAuthenticationVector().push_back(v);
    }
    part->setExtObject(from.getExtObject());
    part->setSZ(from.getSZ());
    auto request = std::make_shared<KELMARrequest>();
    request->setRi2R(std::move(part));
    return request;
}

void VornCoreEngine::ri3(const KELMARresponse& response) {
    if (!response.getRi3()) {
        unsupported();
    }
    const Ri3Type& ri3 = *response.getRi3();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    if (!VornCoreMath::isSpidEqual(spid_, R5.doVornSpId(ri3.getSpId())) || !idBuffer_->getSecurityProfile() ||
        apType_ != idBuffer_->getSecurityProfile()->getMethodIndex()) {
        unsupported();
    }
    requireVariant(apType_);
    KELMARresponse copy;
    auto ii3 = std::make_shared<Ii3Type>();
    if (outVersion() >= 6) {
        ii3->setReturnStatus(ri3.getReturnStatus());
    }
    ii3->setStatusSp(ri3.getStatusSp());
    ii3->setSpId(ri3.getSpId());
    ii3->setSY(ri3.getSY());
    ii3->setVornReturnName(ri3.getVornReturnName());
    ii3->setExtObject(ri3.getExtObject());
    copy.setIi3(std::move(ii3));
    authProtocol_->ii3(*finalSecProf_, *idBuffer_, *vornCore_, copy);
    authProtocol_->aok(*idBuffer_, *vornCore_, copy);
    readVuxSwVersionName();
    confirmSwUpgrade(*idBuffer_);
    extObjects_->asyncInitMgmtObject(*idBuffer_, *this, secondaryVornCore_);
    // The stored identity is replaced only once the server confirmed the new
    // one; until then nothing that binds the old one is undone. A server that
    // does not confirm keeps the old identity, and so does the client.
    if (R5.doVornStatusSP(ri3.getStatusSp()) == VornReturnCode::VORN_RC_OK) {
        VornCoreMemory& memory = vornCore_->getMemory();
        const auto stored = memory.findRecord(spid_, index_);
        if (outVersion() >= 6) {
            // From here on the server holds the new identity, whatever becomes
            // of the rest of the run: it takes the old one's place first, with
            // the hardware-check reference an open proves, so a failure below
            // (a replica factor the server names no id for) leaves the client
            // with the identity the server opens, its replica factor revoked
            // as the second message left it. The reference is made again once
            // the objects' settings are in place.
            memory.reinitRecord(stored ? *stored : *actIdRecord_, idBuffer_);
            authProtocol_->newHwCheckReference(*idBuffer_);
            if (localFactorMain_->isHomeVux() && localFactorMain_->isMyHomeVux(spidText())) {
                localFactorMain_->resetMyHomeVux();
            }
            localFactorMain_->createReplicaFactor(*idBuffer_, *this, true);
            extObjects_->setHomeVux(*idBuffer_, *this);
            if (localFactorMain_->isMyHomeVux(spidText())) {
                extObjects_->syncVornMaps(*this);
            }
            extObjects_->setLfSupport(*idBuffer_, *this);
            extObjects_->setOffLineSupport(*idBuffer_, *this);
            authProtocol_->newHwCheckReference(*idBuffer_);
        }
        localFactorMain_->removeServiceProvider(*actIdRecord_);
        if (outVersion() < 6) {
            memory.reinitRecord(stored ? *stored : *actIdRecord_, idBuffer_);
        }
        actIdRecord_ = idBuffer_;
    } else {
        statusVorn_ = VornReturnCode::VORN_RC_CR;
        dropUnconfirmed(idBuffer_);
    }
    spid_ = idBuffer_->getSpid();
}

}  // namespace vorn
