// VornCoreLocalLinkSide: the replica checks and home server, the moved link, the recalls, the replica's end.
#include "objects/link/VornCoreLocalLinkSide.h"

#include <limits>

#include "core/ports/VornCoreMemory.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "objects/link/VornCoreLocalLinkSideInternal.h"
#include "platform/run/Clock.h"
#include "transport/ServerUrl.h"
#include "vocabulary/protocol/HomeVuxMode.h"

namespace vorn {

using namespace local_link_detail;

// ---------------------------------------------------------------- replica direction and home server

bool VornCoreLocalLinkSide::isReplicaImpossible(const OptChars& spid, VornCoreEnginePort& engine) {
    if (action_ != ObjParam::VOMP_PRIMARY_REPLICA && action_ != ObjParam::VOMP_SECONDARY_REPLICA) {
        return false;
    }
    const auto input = inputOf(engine);
    if (input->isActionParameter(ObjParam::VOMP_R_STATUS) &&
        input->getExtObjectStatus(ObjParam::VOMP_R_STATUS) == RetCode::VORN_RC_RHM &&
        input->isActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID)) {
        changeMyHomeVux(engine);
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (lf.isMyHomeVux(VornCoreChars::toUtf8(spid)) || lf.isHomeVux()) {
        return false;
    }
    if (lf.isOtherReplicaVuxSpid(spid)) {
        updateOtherLocalReplica(spid, engine);
        otherReplicaUpdated_ = true;
        return lf.isOtherReplicaVuxSpid(spid);
    }
    return false;
}

bool VornCoreLocalLinkSide::isBlockingLocalReplica(const OptChars& spid, VornCoreEnginePort& engine) {
    if (!isOneOf(action_, {ObjParam::VOMP_PRIMARY_REPLICA, ObjParam::VOMP_SECONDARY_REPLICA, ObjParam::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA,
                           ObjParam::VOMP_HOME_IMPLICIT_SECONDARY_REPLICA})) {
        return false;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (!lf.isMyHomeVux(VornCoreChars::toUtf8(spid))) {
        return false;
    }
    if (lf.isOtherReplicaVuxSpid(spid)) {
        if (!otherReplicaUpdated_) {
            updateOtherLocalReplica(spid, engine);
        }
        return lf.isOtherReplicaVuxSpid(spid);
    }
    return false;
}

void VornCoreLocalLinkSide::updateOtherLocalReplica(const OptChars& spid, VornCoreEnginePort& engine) {
    VornCoreRunPort& run = engine.getVornCore();
    if (run.getOutVersion() <= Rules::REPLICA_MAP_ABOVE_VERSION &&
        run.getSecondaryOutVersion() <= Rules::REPLICA_MAP_ABOVE_VERSION) {
        return;
    }
    std::unique_ptr<VornCoreRunPort> nested = run.newVornCore();
    auto request = std::make_shared<VornCoreActionRecord>();
    request->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    request->setAction(ObjMethod::VOM_SYNCHRONIZE_GET_VORN_MAP);
    request->addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, spid, OptChars(CharArray{}));
    const VornCoreRunPort::ActionRecords records{request};
    VornCoreEnginePort& nestedEngine = VornCoreEnginePort::of(nested->getEngine());
    for (const auto& sx : engine.getSxSpid()) {
        nestedEngine.addSxSpid(sx);
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const OptChars replica = lf.getReplicaVuxSpid();
    const auto record = engine.getCoreMemory().findRecord(replica, engine.getIndex());
    if (!record || !record->getVuxUrl()) {
        lf.resetLocalReplica();
        return;
    }
    const VornReturnCode result = nested->secondaryVuxCommunication(&nested->getEngine(), *record->getVuxUrl(), replica,
                                                                    &records, 1, true, false);
    if (result == RetCode::VORN_RC_ERR) {
        throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    engine.addSxSpid(nestedEngine.getSecSpid());
    const auto answer = nestedEngine.getActionInputRecord();
    if (!answer || !answer->isActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_REPLICA_COUNT)) {
        unsupported();
    }
    if (intOf(*answer, ObjParam::VOMP_SYNC_VORN_MAP_REPLICA_COUNT) <= 1) {
        lf.resetLocalReplica();
    }
}

void VornCoreLocalLinkSide::addReplicaVuxList(VornCoreEnginePort& engine, VornCoreIdRecord& idRecord) {
    replicaVuxRecords_ = engine.getCoreMemory().findSpids(engine.getIndex());
    VornCoreRunPort& run = engine.getVornCore();
    const std::int32_t out = run.getOutVersion();
    const std::int32_t secondary = run.getSecondaryOutVersion();
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    if ((out >= Rules::SERVER_LIST_FROM_VERSION || secondary >= Rules::SERVER_LIST_FROM_VERSION) && replicaVuxRecords_) {
        for (const auto& server : *replicaVuxRecords_) {
            if (server.getSpid() != idRecord.getSpid()) {
                output.addActionParameter(ObjParam::VOMP_SYNC_VORN_REPLICA_VUX_ID, server.getSpid());
            }
        }
    }
    if (out < Rules::HOME_LIST_FROM_VERSION && secondary < Rules::HOME_LIST_FROM_VERSION) {
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const auto homeParameters = [&](const OptChars& home, const std::optional<std::string>& r3,
                                    const std::optional<std::string>& gui) {
        output.addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID, home);
        output.addActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID, home, VornCoreChars::fromUtf8(r3));
        output.addActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_GUI_URL, VornCoreChars::fromUtf8(gui));
    };
    const auto& profile = idRecord.getSecurityProfile();
    if (lf.isHomeVux()) {
        homeParameters(lf.getMyHomeVuxSpid(), lf.getMyHomeVuxR3Url(), lf.getMyHomeVuxGuiUrl());
        lf.initHomeVuxParams();
    } else if (profile && profile->getHomeVuxMode() && *profile->getHomeVuxMode() != HomeVuxMode::HOME_VUX_MODE_NONE) {
        homeParameters(VornCoreChars::fromUtf8(profile->getHomeVuxSpid()), profile->getHomeVuxR3Url(),
                       profile->getHomeVuxGuiUrl());
        lf.initHomeVuxParams(idRecord);
    }
    if (oldHomeVuxSpid_) {
        output.addActionParameter(ObjParam::VOMP_SYNC_OLD_HOME_VUX_SPID, oldHomeVuxSpid_);
    }
    if (lf.isCurrentVornSharedSecretEmpty()) {
        noSharedSecretSent_ = true;
        output.addActionParameter(ObjParam::VOMP_SYNC_NO_REPLICA);
    }
}

void VornCoreLocalLinkSide::automaticDirection(VornCoreEnginePort& engine) {
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (!record || !record->isActionParameter(ObjParam::VOMP_AUTOMATIC_REPLICA_DIRECTION)) {
            continue;
        }
        const ObjParam direction = ObjParam::create(record->getStringActionParameter(ObjParam::VOMP_AUTOMATIC_REPLICA_DIRECTION));
        if (direction == ObjParam::VOMP_PRIMARY_REPLICA) {
            targetVornRf_ = secondaryVorn_;
        } else if (direction == ObjParam::VOMP_SECONDARY_REPLICA) {
            targetVornRf_ = !secondaryVorn_;
        } else if (!isOneOf(direction, {ObjParam::VOMP_NONE, ObjParam::VOMP_PRIMARY_RECOVERY, ObjParam::VOMP_SECONDARY_RECOVERY,
                                        ObjParam::VOMP_PRIMARY_VERIFICATION, ObjParam::VOMP_SECONDARY_VERIFICATION})) {
            unsupported();
        }
    }
    // Every answer that can name a direction can tell the other side's end.
    hearOtherSide(engine);
}

void VornCoreLocalLinkSide::hearOtherSide(VornCoreEnginePort& engine) {
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (!record) {
            continue;
        }
        std::optional<RetCode> status;
        if (record->isActionParameter(ObjParam::VOMP_R_SECONDARY_STATUS)) {
            status = record->getExtObjectStatus(ObjParam::VOMP_R_SECONDARY_STATUS);
        } else if (record->isActionParameter(ObjParam::VOMP_BREAK_REPLICA)) {
            status = record->isActionParameter(ObjParam::VOMP_R_STATUS) ? statusOf(*record)
                                                                         : RetCode(RetCode::VORN_RC_BLR);
        }
        if (!status) {
            continue;
        }
        const RetCode factor = record->isActionParameter(ObjParam::VO_PROF_LF_STATUS)
                                   ? record->getExtObjectStatus(ObjParam::VO_PROF_LF_STATUS)
                                   : RetCode(RetCode::VORN_RC_UNKNOWN);
        if (const auto reason = Rules::otherSideEnd(*status, factor)) {
            runEngine(engine).setFailureMessage(*reason);
        }
    }
}

void VornCoreLocalLinkSide::changeMyHomeVux(VornCoreEnginePort& engine) {
    const auto input = inputOf(engine);
    const OptChars spid = input->getCharActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
    const std::optional<std::string> r3Url = input->getStringSecondaryActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
    const std::optional<std::string> guiUrl = input->getStringActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_GUI_URL);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const OptChars former = lf.getMyHomeVuxSpid();
    const auto record = engine.getCoreMemory().findRecord(spid, engine.getIndex());
    // The manager refuses a home that is none of the user's identities; the former home then stays.
    lf.changeMyHomeVux(record.get(), spid, r3Url, guiUrl);
    oldHomeVuxSpid_ = former;
}

// ---------------------------------------------------------------- the moved link and the recalls

bool VornCoreLocalLinkSide::changedSecondaryLocalLink(const std::string& vuxUrl, std::int32_t index,
                                                           const VornCoreEnv& env,
                                                           const std::shared_ptr<VornSender>& sender) {
    linkStatus_ = RetCode::VORN_RC_OK;
    secondaryVorn_ = false;
    if (!ServerUrl::isAcceptable(vuxUrl)) {
        unsupported();
    }
    if (!secondaryCore_) {
        secondaryCore_ = VornCoreRunPort::create(index, env, sender);
    }
    VornCoreRunPort& core = *secondaryCore_;
    VornCoreEnginePort& engine = engineOf(core);
    auto moved = std::make_shared<VornCoreActionRecord>();
    moved->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    moved->setAction(ObjMethod::VOM_VORN_MOVED_LOCAL_LINK);
    moved->addActionParameter(action_);
    const VornCoreRunPort::ActionRecords records{moved};
    try {
        core.secondaryVuxCommunication(&core.getEngine(), vuxUrl, OptChars(CharArray{}), &records, 1, false, true);
    } catch (const std::exception& error) {
        if (!isSecondaryError(error)) {
            throw;
        }
        engine.setStatusVorn(RetCode::VORN_RC_SCE);
        showEnd(engine);
        engine.setFinalGuiSignals(engine.getStatusVorn());
        return true;
    }
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    openPrimaryLink(idRecord, engine, true);
    loopStart_ = Clock::get()->nowMillis();
    loopRounds_ = 0;
    while (true) {
        const auto wait = engine.getWaitingControl();
        if (!wait || !wait->isWaitingRequest()) {
            replicaEnd(idRecord.getSpid(), engine);
            return true;
        }
        try {
            checkBudget(engine);
        } catch (const LinkStopped& stop) {
            recallSecReplica(core, replicaLfIds_.value_or(std::vector<std::string>{}));
            // The end alone, as a round of the moved link sends a status: the
            // round's own answer (a proof's "OK") would be the status the home reads.
            auto end = std::make_shared<VornCoreActionRecord>();
            end->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
            end->addStatusParameter(ObjParam::VOMP_R_STATUS, stop.code);
            end->setAction(ObjMethod::VOM_VORN_MOVED_LOCAL_LINK);
            engine.setActionOutputRecord(end);
            engine.setStatusVorn(stop.code);
            replicaEnd(idRecord.getSpid(), engine);
            core.secondaryVuxWaitServiceCall(vuxUrl);
            showEnd(engine);
            engine.setFinalGuiSignals(stop.code);
            linkStatus_ = stop.code;
            return true;
        }
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        if (output.getAction() == ObjMethod::VOM_SYNCHRONIZE_RF_ACK) {
            auto beside = std::make_shared<VornCoreActionRecord>();
            beside->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
            beside->setAction(ObjMethod::VOM_VORN_MOVED_LOCAL_LINK);
            engine.addActionOutputRecord(beside);
        } else {
            output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
            output.setAction(ObjMethod::VOM_VORN_MOVED_LOCAL_LINK);
        }
        core.secondaryVuxWaitServiceCall(vuxUrl);
        automaticDirection(engine);
        engine.setoMethod(ObjMethod::VOM_VORN_LOCAL_LINK);
        primaryLocalLinkWait(idRecord, engine, true);
        if (!isOneOf(engine.getStatusVorn(),
                     {RetCode::VORN_RC_OK, RetCode::VORN_RC_AU, RetCode::VORN_RC_NAU, RetCode::VUX_RC_MET, RetCode::VUX_RC_MCT, RetCode::VORN_RC_KO,
                      RetCode::VORN_RC_BLR, RetCode::VORN_RC_COR, RetCode::VORN_RC_ULF, RetCode::VORN_RC_LLF, RetCode::VORN_RC_DLV,
                      RetCode::VORN_RC_WFC, RetCode::VORN_RC_URM, RetCode::VORN_RC_ICF, RetCode::VUX_RC_ADM, RetCode::VUX_RC_MAD,
                      RetCode::VORN_RC_UTR, RetCode::VORN_RC_GRR, RetCode::VORN_RC_DGR, RetCode::VORN_RC_FLS, RetCode::VORN_RC_DSV,
                      RetCode::VORN_RC_RHE, RetCode::VORN_RC_ERR})) {
            core.secondaryVuxWaitServiceCall(vuxUrl);
            return false;
        }
    }
}

void VornCoreLocalLinkSide::recallReplica(VornCoreEnginePort& engine, const std::vector<std::string>& lfIds) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    for (const auto& id : lfIds) {
        lf.recallLocalFactor(id);
    }
    lf.putBackReplacedFactor();
    lf.recallReplicaFactor();
}

void VornCoreLocalLinkSide::recallSecReplica(VornCoreRunPort& secondaryCore,
                                                  const std::vector<std::string>& lfIds) {
    recallReplica(engineOf(secondaryCore), lfIds);
}

// ---------------------------------------------------------------- the replica's end

void VornCoreLocalLinkSide::replicaEnd(const OptChars& spId, VornCoreEnginePort& engine) {
    if (!isReplicaValue(action_)) {
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (engine.getStatusVorn() == RetCode::VORN_RC_OK) {
        const bool homeIsReplica = lf.isHomeVux() && lf.getMyHomeVuxSpid() && lf.getReplicaVuxSpid() &&
                                   *lf.getMyHomeVuxSpid() == *lf.getReplicaVuxSpid();
        if (!homeIsReplica) {
            ReplicaType type = ReplicaType::REPLICA_TYPE_UNKNOWN;
            const OptChars own = engine.getSpid();
            if (own && spId && *own == *spId) {
                type = isOneOf(action_, {ObjParam::VOMP_PRIMARY_REPLICA, ObjParam::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA})
                           ? ReplicaType::REPLICA_TYPE_LOCAL_PRIMARY_VORN
                           : ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN;
            }
            const OptChars& sec = engine.getSecSpid();
            if (sec && spId && *sec == *spId) {
                type = isOneOf(action_, {ObjParam::VOMP_SECONDARY_REPLICA, ObjParam::VOMP_HOME_IMPLICIT_SECONDARY_REPLICA})
                           ? ReplicaType::REPLICA_TYPE_LOCAL_PRIMARY_VORN
                           : ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN;
            }
            const OptChars home = lf.getMyHomeVuxSpid();
            if (lf.isHomeVux() && home && spId && *home == *spId) {
                type = ReplicaType::REPLICA_TYPE_GLOBAL;
            }
            lf.setReplicaVuxSpid(spId, type);
        }
        lf.forgetReplacedFactor();
        lf.confirmReplicaFactor();
        lf.doPrepareFinalRfSynchronization(spId, engine);
        engine.setReplicaRfSync(true);
        lf.doPreparedSyncLf(engine);
        return;
    }
    // A received personal factor that took the place of the own one goes, and the own one comes back.
    lf.putBackReplacedFactor();
    if (!noSharedSecretSent_) {
        return;
    }
    lf.setCurrentVornSharedSecret(std::nullopt);
    lf.setCurrentVornSharedSecretId(std::numeric_limits<std::int64_t>::min());
    lf.cleanTmpReplicaFactor();
    if (replicaVuxRecords_) {
        for (const auto& v : *replicaVuxRecords_) {
            const auto r = engine.getVornCore().getMemory().findRecord(v.getSpid(), engine.getIndex());
            if (r) {
                r->setEnforcedHomeVuxInitFlag(v.isEnforcedHomeVuxInitFlag());
            } else if (v.isEnforcedHomeVuxInitFlag()) {
                unsupported();
            }
        }
    }
}

void VornCoreLocalLinkSide::doBackwardLfSynchronization(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    engine.getActionOutputRecord().addActionParameter(lf.isSecondaryLfInit()
                                                          ? ObjParam::VOMP_SYNC_BACKWARD_NEW_LF_SYNCHRONIZATION
                                                          : ObjParam::VOMP_SYNC_BACKWARD_LF_SYNCHRONIZATION);
    lf.prepareSyncLfData(runEngine(engine), this);
    lf.prepareSyncLfLink(idRecord, engine, findMgmt(idRecord, ObjMethod::VOM_INIT));
    for (std::int32_t position = 0; position <= idRecord.getLastExtObjectIndex(); ++position) {
        const auto profile = profileAt(&idRecord, position);
        if (profile && profile->getExtObjectType() == ObjType::EOP_TYPE_0_VORN_MGMT) {
            lf.prepareSyncLfLink(idRecord, engine, position);
        }
    }
    if (auto* prepared = lf.getLfSync()) {
        for (const auto& record : runEngine(engine).getAllActionOutputRecords()) {
            if (record && record->getObjectType() == ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO &&
                record->getAction() != ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF &&
                record->getAction() != ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF_FINAL) {
                prepared->push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
            }
        }
    }
}

}  // namespace vorn
