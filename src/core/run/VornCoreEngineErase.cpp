// VornCoreEngine: the erase exchange and the revocation check at the home server.
#include "core/run/VornCoreEngine.h"

#include <limits>

#include "core/run/VornCoreEngineInternal.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/ports/VornCoreStoreSnapshot.h"
#include "foundation/log/Log.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/client/IdRecordStatusType.h"

namespace vorn {

using namespace engine_detail;

// ------------------------------------------------------------------ erase

namespace {

bool reportsPir(const std::shared_ptr<VornCoreActionRecord>& record) {
    return record && record->isActionParameter(VornObjectParameter::VOMP_R_STATUS) &&
           record->getExtObjectStatus(VornObjectParameter::VOMP_R_STATUS) == VornReturnCode::VORN_RC_PIR;
}

// The character values of every parameter of that name, in record order.
std::vector<OptChars> charValues(const VornCoreActionRecord& record, VornObjectParameter name) {
    std::vector<OptChars> out;
    for (const auto& p : record.getParameters()) {
        if (p && p->getParameterName() == name) {
            out.push_back(p->getCharParameterValue());
        }
    }
    return out;
}

}  // namespace

VornCoreEngine::Request VornCoreEngine::ie1(const KELMARresponse& response) {
    if (!response.getIe1()) {
        unsupported();
    }
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    cleanActionParameters();
    const auto reply = [&] { return statusReply<Ie1RType>(getStatusVorn(), &KELMARrequest::setIe1R); };
    if (!VornCoreMath::isR3InterfaceVersionValid(R5.doVornVersion(response.getVersion())) || belowVersionFloor()) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return reply();
    }
    spid_ = R5.doVornSpId(response.getIe1()->getSpId());
    VornCoreMemory& memory = vornCore_->getMemory();
    index_ = selectIndex();
    vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
    actIdRecord_ = memory.findRecord(spid_, index_);
    if (!actIdRecord_ || isGone(actIdRecord_->getIdStatus())) {
        vornCore_->getIO().displayEmergencyWarning(VornCoreMessageCode::UNKNOWN_SERVICE_PROVIDER);
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    if (isRefused(AOType::AO_DELETE)) {
        return refuseRequest_;
    }
    apType_ = profileOf(*actIdRecord_).getMethodIndex();
    requireVariant(apType_);
    auto request = authProtocol_->ie1(*actIdRecord_);
    if (!request || !request->getIe1R()) {
        unsupported();
    }
    // The provider leaves the user's list only once the identity is gone (in ie2).
    return request;
}

VornCoreEngine::Request VornCoreEngine::ie2(const KELMARresponse& response) {
    if (!response.getIe2()) {
        unsupported();
    }
    const Ie2Type& ie2 = *response.getIe2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const std::int32_t version = outVersion();
    VornCoreMemory& memory = vornCore_->getMemory();
    actIdRecord_ = memory.findRecord(R5.doVornSpId(ie2.getSpId()), index_);
    if (!actIdRecord_ || actIdRecord_->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID) {
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return statusReply<Ie2RType>(getStatusVorn(), &KELMARrequest::setIe2R);
    }
    if (!VornCoreMath::isSpidEqual(spid_, actIdRecord_->getSpid())) {
        unsupported();
    }
    prepareBinding(*actIdRecord_);
    if (apType_ != profileOf(*actIdRecord_).getMethodIndex()) {
        unsupported();
    }
    requireVariant(apType_);
    authProtocol_->ie2check(*actIdRecord_, response);
    readVuxSwVersionName();
    VornCoreLocalFactorPort& lf = *localFactorMain_;
    if (version >= 6) {
        const auto input = getActionInputRecord();
        if (lf.isMyHomeVux(spidText())) {
            if (reportsPir(input)) {
                std::vector<CharArray> others;
                const OptChars origin = vornCore_->getRevokeOrigineVux();
                const OptChars primary = primaryVornCore_ ? primaryVornCore_->getEngine().getSpid() : OptChars();
                for (const auto& t : charValues(*input, VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID)) {
                    if (t && t != spid_ && t != origin && (!primaryVornCore_ || t != primary)) {
                        others.push_back(*t);
                    }
                }
                lf.doRecoverPersonalFactor(false, others);
            }
        } else if (lf.isHomeVux() && (!primaryVornCore_ || !primaryMyRevocation()) && !extObjects_->isVuxRemove(*this) &&
                   input->isActionParameter(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_VID)) {
            verifyRevocationAtHome(*input);
        }
    }
    // What the erase changes from here on reaches the file in one write, or
    // not at all: a store that cannot be written, or any failure before the
    // write, ends the run before the server hears of it, and everything is
    // put back, so the identity stays in use here, with its factors, as it
    // stays at the server, and no later write stores part of the erase. What
    // the checks above settled with other servers (their runs wrote it) stays.
    VornCoreStoreSnapshot before(vornCore_->getStore(), actIdRecord_);
    Request request;
    // The erasing server holds this installation's replica: the user's other
    // servers hear of the revocation, but only once the erase is on file.
    bool revokeElsewhere = false;
    try {
        if (version >= 6) {
            if (enforcedDelete_) {
                lf.clearCurrentVornSharedSecretArchive();
            }
            if (version >= 10 && !replicaDelete_) {
                lf.removeRF(actIdRecord_->getSpid());
            }
            if (lf.isCurrentVornSharedSecretEmpty()) {
                lf.setCurrentDummyVornSharedSecret();
            } else {
                const std::int32_t i = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                                   VornObjectMethod::VOM_VERIFY_LF, actIdRecord_.get());
                lf.updateLf(actIdRecord_, *this, i >= 0 ? actIdRecord_->getExtObjectRecord(i) : nullptr,
                            allActionInputRecords_);
            }
            const OptChars replica = lf.getReplicaVuxSpid();
            revokeElsewhere = !lf.isHomeVux() && replica && *replica == spid_;
            if (version < 10) {
                lf.removeServiceProvider(*actIdRecord_);
                lf.removeTheVuxLfs(actIdRecord_->getSpid());
            }
        }
        if (lf.isMyHomeVux(spidText())) {
            lf.resetLocalReplica();
            lf.setCurrentVornSharedSecret(std::nullopt);
            lf.setCurrentVornSharedSecretId(std::numeric_limits<std::int64_t>::min());
            lf.resetMyHomeVux();
            lf.clearReplicaVuxSpid();
        }
        request = authProtocol_->ie2(*actIdRecord_, response);
        if (version >= 10) {
            lf.removeServiceProvider(*actIdRecord_);
            lf.removeTheVuxLfs(actIdRecord_->getSpid());
            if (!replicaDelete_) {
                lf.removeRF(actIdRecord_->getSpid());
            }
        }
        if (!request || !request->getIe2R()) {
            unsupported();
        }
        // The server forgets the identity when it takes this reply: the file
        // holds the erase, whole, before the reply leaves. Written once here,
        // never with the factors gone and the identity still on.
        vornCore_->commitToNextRequest();
        actIdRecord_->deleteIdRecord(lf);
        requireSaved(vornCore_->getStore().syncStore());
    } catch (...) {
        before.restore();
        throw;
    }
    if (revokeElsewhere) {
        revokeAtTheOtherServers();
    }
    vornCore_->getIO().deleteDisplaySP(spid_, index_);
    return request;
}

// After the erase's own write: the other servers' exchanges write the store
// with the identity already gone, and nothing of what they acted on is put
// back. The erase stands whatever happens here, so the reply still goes.
void VornCoreEngine::revokeAtTheOtherServers() {
    VornCoreLocalFactorPort& lf = *localFactorMain_;
    try {
        lf.doRecoverPersonalFactor(true, {*spid_});
        lf.resetLocalReplica();
    } catch (const Exception& error) {
        Log::e("VornCoreEngine", "the revocation at the other servers stopped", error);
    }
    // A write that fails leaves the change in memory for the run's last write.
    (void)vornCore_->getStore().isSaved(vornCore_->getStore().syncStore(), vornCore_->getIO());
}

bool VornCoreEngine::primaryMyRevocation() const {
    const auto* primary = dynamic_cast<const VornCoreEngine*>(&primaryVornCore_->getEngine());
    return primary != nullptr && primary->isMyRevocation();
}

// Asks the user's home server, through a nested run, whether it revoked the
// personal factor for this identity; a home server that cannot be reached
// leaves the erase to go on.
void VornCoreEngine::verifyRevocationAtHome(const VornCoreActionRecord& input) {
    VornCoreLocalFactorPort& lf = *localFactorMain_;
    OptChars homeSpid;
    OptBytes identityId;
    for (const auto& p : input.getParameters()) {
        if (p && p->getParameterName() == VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_VID) {
            homeSpid = p->getCharParameterValue();
            identityId = p->getByteParameterSecondaryValue();
        }
    }
    if (!homeSpid || homeSpid != lf.getMyHomeVuxSpid()) {
        return;
    }
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    record->setAction(VornObjectMethod::VOM_VERIFY_REVOCATION);
    record->addActionParameter(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, spid_);
    record->addActionParameter(VornObjectParameter::VOMP_SYNC_VORN_MAP_VORN_ID, identityId);
    const ActionRecords list{record};
    auto nested = vornCore_->newVornCore();
    nested->setRevokeOrigineVux(spid_);
    try {
        nested->secondaryVuxCommunication(this, lf.getMyHomeVuxR3Url().value_or(""), lf.getMyHomeVuxSpid(), &list, 0,
                                          false, true);
    } catch (const Exception& e) {
        if (!e.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR)) {
            throw;
        }
    }
    const auto answers = nested->getEngine().getAllActionInputRecords();
    if (answers.empty() || !reportsPir(answers.front())) {
        return;
    }
    std::vector<CharArray> others;
    for (const auto& t : charValues(*answers.front(), VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID)) {
        if (t && t != spid_ && !primaryVornCore_) {
            others.push_back(*t);
        }
    }
    lf.doRecoverPersonalFactor(false, others);
}

}  // namespace vorn
