// VornCoreLocalLinkSide: the wait cycles, the replica-home polling and the wait steps of both directions.
#include "objects/link/VornCoreLocalLinkSide.h"

#include "core/protocol/VornCoreAuthVectorResult.h"
#include "core/convertors/VornCoreDecimal.h"
#include "crypto/VornCryptoServices.h"
#include "objects/link/VornCoreLocalLinkSideInternal.h"

namespace vorn {

using namespace local_link_detail;

namespace {

bool isPrimaryDirection(ObjParam action) {
    return isOneOf(action, {ObjParam::VOMP_PRIMARY_REPLICA, ObjParam::VOMP_PRIMARY_VERIFICATION, ObjParam::VOMP_PRIMARY_RECOVERY});
}

bool isSecondaryDirection(ObjParam action) {
    return isOneOf(action, {ObjParam::VOMP_SECONDARY_REPLICA, ObjParam::VOMP_SECONDARY_VERIFICATION, ObjParam::VOMP_SECONDARY_RECOVERY});
}

}  // namespace

// ---------------------------------------------------------------- the wait cycles

void VornCoreLocalLinkSide::primaryLocalLinkWait(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                      bool movedLink) {
    VornCoreRunPort& run = engine.getVornCore();
    if (run.getOutVersion() < Rules::WAIT_CYCLE_FROM_VERSION &&
        run.getSecondaryOutVersion() < Rules::WAIT_CYCLE_FROM_VERSION) {
        return;
    }
    if (run.getOutVersion() > Rules::SYNC_MAPS_ABOVE_VERSION ||
        run.getSecondaryOutVersion() > Rules::SYNC_MAPS_ABOVE_VERSION) {
        owner_.syncVornMaps(engine);
    }
    automaticDirection(engine);
    const bool primary = isPrimaryDirection(action_);
    const bool secondary = isSecondaryDirection(action_);
    switch (state_) {
        case ObjStatus::OIS_INIT:
            switch (engine.getoMethod()) {
                case ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY:
                    takeCreateRoomAnswer(engine);
                    break;
                case ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY:
                    takeEnterRoomAnswer(engine);
                    break;
                case ObjMethod::VOM_VORN_LOCAL_LINK:
                    handSecretToSecondary(idRecord, engine, movedLink);
                    break;
                default:
                    unsupported();
            }
            break;
        case ObjStatus::OIS_WAIT_FOR_SECONDARY_VORN_START:
            awaitSecondaryStart(engine, movedLink);
            break;
        case ObjStatus::OIS_DO_SHARED_SECRET_SYNC:
            primaryLocalLinkSharedSecret(engine);
            if (state_ == ObjStatus::OIS_CONFIRM_MEETING_ROOM) {
                settleLinkDirection(idRecord, engine);
                owner_.writeVuxMap(idRecord, engine);
                if (state_ == ObjStatus::OIS_CONFIRM_MEETING_ROOM && !isPrimaryDirection(action_) &&
                    !isSecondaryDirection(action_)) {
                    unsupported();
                }
            }
            break;
        case ObjStatus::OIS_CONFIRM_MEETING_ROOM:
            settleLinkDirection(idRecord, engine);
            owner_.writeVuxMap(idRecord, engine);
            if (state_ == ObjStatus::OIS_CONFIRM_MEETING_ROOM && !isPrimaryDirection(action_) &&
                !isSecondaryDirection(action_)) {
                unsupported();
            }
            break;
        case ObjStatus::OIS_DO_MEETING_ROOM_COMFIRMATION:
            if (primary) {
                takeRoomConfirmation(idRecord, engine);
            } else if (!secondary) {
                unsupported();
            }
            break;
        case ObjStatus::OIS_MEETING_ROOM_COMFIRMED:
            if (primary) {
                takePeerVerificationAnswer(idRecord, engine);
            } else if (secondary) {
                unsupported();
            }
            break;
        case ObjStatus::OIS_VERIFY_LOCAL_FACTOR:
            if (primary) {
                completeLfVerification(idRecord, engine);
            } else if (secondary) {
                unsupported();
            }
            break;
        case ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT:
            if (primary) {
                if (action_ == ObjParam::VOMP_PRIMARY_REPLICA) {
                    engine.setReplicaRfSync(true);
                }
                awaitObjectSyncResult(idRecord, engine);
            } else if (secondary) {
                unsupported();
            }
            break;
        case ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION:
            if (primary) {
                unsupported();
            } else if (secondary) {
                if (action_ == ObjParam::VOMP_SECONDARY_REPLICA) {
                    engine.setReplicaRfSync(true);
                }
                takePeerVerificationAndObjects(idRecord, engine);
            }
            break;
        case ObjStatus::OIS_WAIT_FOR_REPLICA_FACTOR_ACK:
            if (primary) {
                unsupported();
            } else if (secondary) {
                awaitReplicaFactorAck(engine);
            }
            break;
        case ObjStatus::OIS_DO_FINISH:
            owner_.setReplicaHomeVux(idRecord, engine);
            primaryLocalLinkEnd(engine);
            break;
        default:
            unsupported();
    }
    if (state_ != ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION) {
        showOtherCodeWait(engine, false);
    }
    if (linkStatus_ == RetCode::VORN_RC_RHM) {
        pollReplicaHome(engine);
    }
}

bool VornCoreLocalLinkSide::secondaryRound(const std::string& url, bool createCore, bool vornCommunication,
                                                VornCoreEnginePort& engine) {
    if (secondaryRound_) {
        return secondaryRound_(*this, url, createCore, vornCommunication, engine);
    }
    VornCoreRunPort& run = engine.getVornCore();
    return secondaryLocalLink(url, run.getIndex(), run.getVornCoreEnv(), run.getR5Sender(), createCore,
                              vornCommunication, &engine);
}

void VornCoreLocalLinkSide::pollReplicaHome(VornCoreEnginePort& engine) {
    const std::string url = requireText(replicaHomeVuxUrl_);
    homePollPause(engine);
    secondaryRound(url, true, true, engine);
    const auto waitingRoom = [&] { return isOneOf(linkStatus_, {RetCode::VUX_RC_UMR, RetCode::VUX_RC_CMR}); };
    if (waitingRoom()) {
        std::int32_t count = 0;
        do {
            homePollPause(engine);
            secondaryRound(url, false, true, engine);
            ++count;
        } while (waitingRoom() && count < maxWaitRounds_);
        // Only a room still not entered at the last poll has timed out.
        if (count >= maxWaitRounds_ && waitingRoom()) {
            linkStatus_ = RetCode::VUX_RC_MET;
        }
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    if (isOneOf(linkStatus_, {RetCode::VORN_RC_COR, RetCode::VORN_RC_RLI})) {
        engine.setStatusVorn(RetCode::VORN_RC_OK);
        output.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_OK);
    } else {
        const RetCode outcome = homeOutcome();
        engine.setStatusVorn(outcome);
        output.addStatusParameter(ObjParam::VOMP_R_STATUS, outcome);
    }
    setWaiting(engine, true);
    state_ = ObjStatus::OIS_DO_FINISH;
}

VornReturnCode VornCoreLocalLinkSide::homeOutcome() const {
    if (linkStatus_ != RetCode::VORN_RC_UNKNOWN) {
        return linkStatus_;
    }
    // The home link ended without an outcome of its own (its opening, the proof or the replica
    // refused): a failure, which an unknown status would turn into an "OK" of the run.
    const RetCode secondary =
        secondaryCore_ ? VornCoreEnginePort::of(secondaryCore_->getEngine()).getStatusVorn() : RetCode{RetCode::VORN_RC_UNKNOWN};
    return isOneOf(secondary, {RetCode::VORN_RC_OK, RetCode::VORN_RC_UNKNOWN}) ? RetCode{RetCode::VORN_RC_ERR} : secondary;
}

void VornCoreLocalLinkSide::awaitSecondaryStart(VornCoreEnginePort& engine, bool movedLink) {
    require(ObjStatus::OIS_WAIT_FOR_SECONDARY_VORN_START);
    engine.getLocalFactorMain().setReplicaHomeVuxParams(engine);
    pauseForWaitDelay(engine);
    const auto input = inputOf(engine);
    RetCode status{RetCode::VORN_RC_UNKNOWN};
    if (hasParameters(*input)) {
        if (input->isActionParameter(ObjParam::VOMP_R_STATUS)) {
            status = input->getExtObjectStatus(ObjParam::VOMP_R_STATUS);
            if (!movedLink) {
                io(engine).finishLocalCommunication();
            }
        }
        if (isOneOf(status, {RetCode::VORN_RC_OK, RetCode::VUX_RC_MRC})) {
            // The other side proved the link secret: its successor value, when
            // sent, must be the digest of valueK, and the server must have
            // accepted the anti-attack item; a party without the secret gets nothing.
            if (input->isActionParameter(ObjParam::VOMP_VSP_SUCCESSOR_K)) {
                const Exposed valueK(copy(valueK_));
                const Exposed expected(VornCoreMath::getValueK(valueK.get(), requireDigest(hashAlgorithm_)));
                if (!VornCryptoServices::isMacEqual(input->getByteActionParameter(ObjParam::VOMP_VSP_SUCCESSOR_K),
                                                    expected.get())) {
                    return end(engine, RetCode::VORN_RC_ICF);
                }
            }
            const auto verdict = engine.getAuthVectorResultItem(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K);
            if (!verdict) {
                return end(engine, RetCode::VUX_RC_ADM);
            }
            if (!verdict->isSuccess()) {
                return end(engine, RetCode::VUX_RC_MAD);
            }
            if (!valuePK_) {
                unsupported();
            }
            VornCoreActionRecord& output = engine.getActionOutputRecord();
            output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
            {
                const Exposed valuePK(copy(valuePK_));
                output.addActionParameter(ObjParam::VOMP_VSP_VALUE_PK, valuePK.get());
            }
            output.addStatusParameter(ObjParam::VOMP_R_STATUS, status);
            output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
            state_ = ObjStatus::OIS_DO_SHARED_SECRET_SYNC;
            setWaiting(engine, true);
            engine.setStatusVorn(RetCode::VORN_RC_OK);
            return;
        }
    }
    if (status == RetCode::VORN_RC_NAP) {
        setWaiting(engine, false);
        state_ = ObjStatus::OIS_FINISHED;
        return;
    }
    if (isOneOf(status, {RetCode::VUX_RC_MET, RetCode::VUX_RC_MCT, RetCode::VORN_RC_DR, RetCode::VUX_RC_MAD, RetCode::VORN_RC_OPV,
                         RetCode::VORN_RC_GRR, RetCode::VORN_RC_DGR, RetCode::VORN_RC_RHE, RetCode::VORN_RC_URM})) {
        return finish(engine, status);
    }
    endIfRecalled(engine);
}

bool VornCoreLocalLinkSide::endIfRecalled(VornCoreEnginePort& engine) {
    if (!io(engine).confirmReplica(Msg::RECALL_LOCAL_LINK, std::nullopt, engine.getIndex(), std::nullopt)) {
        return false;
    }
    setWaiting(engine, true);
    engine.setStatusVorn(RetCode::VORN_RC_NAU);
    report(engine, RetCode::VORN_RC_NAU);
    syncStatus_ = RetCode::VORN_RC_NAU;
    state_ = ObjStatus::OIS_DO_FINISH;
    return true;
}

void VornCoreLocalLinkSide::primaryLocalLinkSharedSecret(VornCoreEnginePort& engine) {
    require(ObjStatus::OIS_DO_SHARED_SECRET_SYNC);
    const auto input = inputOf(engine);
    const RetCode status = statusOf(*input);
    if (status == RetCode::VORN_RC_RHM) {
        return redirect(engine);
    }
    if (status != RetCode::VORN_RC_UNKNOWN && status != RetCode::VORN_RC_OK) {
        io(engine).confirmReplica(Msg::FINISH_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
        return finish(engine, status);
    }
    if (isOneOf(action_, {ObjParam::VOMP_PRIMARY_VERIFICATION, ObjParam::VOMP_PRIMARY_RECOVERY, ObjParam::VOMP_SECONDARY_REPLICA,
                          ObjParam::VOMP_SECONDARY_VERIFICATION, ObjParam::VOMP_SECONDARY_RECOVERY})) {
        state_ = ObjStatus::OIS_CONFIRM_MEETING_ROOM;
        setWaiting(engine, true);
        engine.setStatusVorn(RetCode::VORN_RC_OK);
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (input->isActionParameter(ObjParam::VO_PAR_VORN_NO_SECRET)) {
        if (lf.isCurrentVornSharedSecretEmpty()) {
            lf.initVornEncryption();
        }
        lf.setReplicaSharedSecretSync(true);
        state_ = ObjStatus::OIS_CONFIRM_MEETING_ROOM;
    }
    if (input->isActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY)) {
        lf.verifyVornVersion(engine.getAllActionInputRecords());
        for (const auto& record : engine.getAllActionInputRecords()) {
            // Records without a secret carry nothing to settle.
            if (!record || !record->isActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY)) {
                continue;
            }
            const Exposed peer(lf.doVornPrimaryDecryption(record->getByteActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY),
                                                          *this));
            const auto idText = record->getStringActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID);
            const std::int64_t peerId = readNumber([&] { return VornCoreDecimal::parseLong(requireText(idText)); });
            if (!peer.get()) {
                unsupported();
            }
            if (lf.isCurrentVornSharedSecretEmpty()) {
                lf.setCurrentVornSharedSecret(peer.get());
                lf.setCurrentVornSharedSecretId(peerId);
            } else {
                const Exposed own(lf.getCurrentVornSharedSecret());
                if (!VornCryptoServices::isMacEqual(peer.get(), own.get()) ||
                    peerId != lf.getCurrentVornSharedSecretId()) {
                    return end(engine, RetCode::VORN_RC_URM);
                }
            }
        }
        state_ = ObjStatus::OIS_CONFIRM_MEETING_ROOM;
    }
    setWaiting(engine, true);
    engine.setStatusVorn(RetCode::VORN_RC_OK);
}

// ---------------------------------------------------------------- wait steps of the primary directions

void VornCoreLocalLinkSide::takeRoomConfirmation(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(ObjStatus::OIS_DO_MEETING_ROOM_COMFIRMATION);
    const auto input = inputOf(engine);
    if (input->isActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON);
    }
    const RetCode peer = statusOf(*input);
    switch (peer) {
        case RetCode::VORN_RC_DR:
        case RetCode::VORN_RC_ERR:
            showEnd(engine);
            return finish(engine, peer);
        case RetCode::VORN_RC_NAU:
        case RetCode::VORN_RC_RHE:
            return finish(engine, peer);
        case RetCode::VORN_RC_RHM:
            return redirect(engine);
        default:
            confirmLinkAndVerifyLf(idRecord, engine, true);
            if ((state_ == ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT || state_ == ObjStatus::OIS_MEETING_ROOM_COMFIRMED) &&
                isReplicaValue(action_)) {
                sendReplicaFactorRecords(idRecord, engine);
            }
    }
}

void VornCoreLocalLinkSide::takePeerVerificationAnswer(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(ObjStatus::OIS_MEETING_ROOM_COMFIRMED);
    engine.getActionOutputRecord().setAction(ObjMethod::VOM_DUMMY);
    applyFactorRecords(idRecord, engine, ObjMethod::VOM_VERIFY_LF);
    const RetCode peer = statusOf(*inputOf(engine));
    const auto requireAck = [&] {
        refreshRfProgress(engine, true, false);
        if (!rfAckDone_) {
            unsupported();
        }
    };
    const bool verifiesPrimaryFactor = (action_ == ObjParam::VOMP_PRIMARY_VERIFICATION && usePrimaryPersonalFactor_) ||
                                       action_ == ObjParam::VOMP_PRIMARY_RECOVERY;
    switch (peer) {
        case RetCode::VUX_RC_MRC:
            confirmLinkAndVerifyLf(idRecord, engine, true);
            if (state_ == ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT) {
                requireAck();
                if (isReplicaValue(action_)) {
                    sendReplicaFactorRecords(idRecord, engine);
                }
            }
            return;
        case RetCode::VORN_RC_DLV:
            if (!verifiesPrimaryFactor) {
                unsupported();
            }
            owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
            report(engine, RetCode::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RetCode::VORN_RC_WFC);
            return;
        case RetCode::VORN_RC_COR: {
            engine.getLocalFactorMain().confirmLfVerificationSuccess();
            setWaiting(engine, false);
            engine.setStatusVorn(RetCode::VORN_RC_OK);
            state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
            requireAck();
            const auto records = engine.getLocalFactorMain().doPrepareSynchronizeRf(
                {}, idRecord.getSpid(), engine, ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF, targetVornRf_);
            if (!records.empty()) {
                setWaiting(engine, true);
                report(engine, RetCode::VORN_RC_OK);
                state_ = ObjStatus::OIS_DO_FINISH;
                for (const auto& record : records) {
                    engine.addActionOutputRecord(record);
                }
            }
            return;
        }
        case RetCode::VORN_RC_BLR:
        case RetCode::VORN_RC_ULF:
            return finish(engine, RetCode::VORN_RC_KO);
        case RetCode::VORN_RC_LLF:
        case RetCode::VORN_RC_URM:
        case RetCode::VORN_RC_GRR:
        case RetCode::VORN_RC_DGR:
        case RetCode::VORN_RC_RHE:
        case RetCode::VORN_RC_NAU:
            return finish(engine, peer);
        case RetCode::VORN_RC_WFC:
            report(engine, RetCode::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RetCode::VORN_RC_WFC);
            return;
        case RetCode::VORN_RC_NTD:
            if (engine.getStatusVorn() != RetCode::VORN_RC_WFC && engine.getStatusVorn() != RetCode::VORN_RC_OK) {
                unsupported();
            }
            report(engine, RetCode::VORN_RC_WFC);
            setWaiting(engine, true);
            return;
        default:
            return;
    }
}

void VornCoreLocalLinkSide::completeLfVerification(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(ObjStatus::OIS_VERIFY_LOCAL_FACTOR);
    const RetCode peer = statusOf(*inputOf(engine));
    if (peer == RetCode::VORN_RC_DLV) {
        if ((action_ == ObjParam::VOMP_PRIMARY_VERIFICATION && usePrimaryPersonalFactor_) ||
            action_ == ObjParam::VOMP_PRIMARY_RECOVERY) {
            owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
            report(engine, RetCode::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RetCode::VORN_RC_WFC);
        } else {
            finishReplicaLfVerification(idRecord, engine, true);
            setWaiting(engine, true);
        }
        state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
        sendReplicaFactorRecords(idRecord, engine);
        return;
    }
    if (isOneOf(peer, {RetCode::VORN_RC_BLR, RetCode::VORN_RC_DR, RetCode::VORN_RC_URM, RetCode::VORN_RC_LLF, RetCode::VORN_RC_ULF,
                       RetCode::VORN_RC_NAU, RetCode::VORN_RC_GRR, RetCode::VORN_RC_DGR, RetCode::VORN_RC_RHE})) {
        finish(engine, RetCode::VORN_RC_KO);
    }
}

void VornCoreLocalLinkSide::awaitObjectSyncResult(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT);
    engine.getLocalFactorMain().setReplicaHomeVuxParams(engine);
    pauseForWaitDelay(engine);
    refreshRfProgress(engine, true, true);
    const std::int32_t index = findMgmt(idRecord, ObjMethod::VOM_VERIFY_LF);
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, index),
                                                 engine.getAllActionInputRecords(), this);
    const RetCode peer = statusOf(*inputOf(engine));
    const auto replicaResult = [&] {
        if (rfAckDone_ && rfSyncDone_) {
            closeWithOk(engine);
        } else {
            askForReplicaFactor(engine);
        }
    };
    switch (peer) {
        case RetCode::VORN_RC_BLR:
        case RetCode::VORN_RC_ULF:
            return finish(engine, RetCode::VORN_RC_KO);
        case RetCode::VORN_RC_LLF:
            return finish(engine, RetCode::VORN_RC_LLF);
        case RetCode::VORN_RC_AU:
            if ((action_ == ObjParam::VOMP_PRIMARY_VERIFICATION && (useSecondaryPersonalFactor_ || initSecondaryPersonalFactor_)) ||
                action_ == ObjParam::VOMP_PRIMARY_RECOVERY) {
                return finish(engine, RetCode::VORN_RC_OK);
            }
            report(engine, RetCode::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RetCode::VORN_RC_AU);
            return;
        case RetCode::VORN_RC_ERR:
            showEnd(engine);
            return finish(engine, RetCode::VORN_RC_ERR);
        case RetCode::VORN_RC_COR:
            if (isReplicaLink(action_)) {
                engine.doUpdateAllObjects(idRecord, this, false, true);
            }
            if (!isReplicaValue(action_)) {
                return closeWithOk(engine);
            }
            replicaResultReceived_ = true;
            return replicaResult();
        case RetCode::VORN_RC_WFC:
        case RetCode::VORN_RC_UNKNOWN:
            if (replicaResultReceived_) {
                return replicaResult();
            }
            report(engine, RetCode::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RetCode::VORN_RC_WFC);
            return;
        case RetCode::VORN_RC_DSV: {
            initPrimaryPersonalFactor_ = true;
            if (index == NOT_CREATED) {
                return;
            }
            const auto created = engine.getLocalFactorMain().createLocalFactor(
                idRecord, engine, index, ObjParam::VOMP_USE_PERSONAL_FACTOR, AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR,
                action_);
            if (created.getStatus() == RetCode::VORN_RC_OK) {
                addLfStatus(engine, created.getStatus());
                engine.getLocalFactorMain().prepareSyncLfData(runEngine(engine), this);
                report(engine, RetCode::VORN_RC_FLS);
                setWaiting(engine, true);
                engine.setStatusVorn(RetCode::VORN_RC_FLS);
            } else {
                addStatus(engine, RetCode::VORN_RC_BLR);
                engine.setStatusVorn(RetCode::VORN_RC_BLR);
                addLfStatus(engine, created.getStatus());
                setWaiting(engine, true);
                state_ = ObjStatus::OIS_DO_FINISH;
            }
            return;
        }
        case RetCode::VORN_RC_RHM:
            return redirect(engine);
        case RetCode::VUX_RC_RFC:
            refreshRfProgress(engine, true, true);
            if (rfAckDone_ && rfSyncDone_) {
                state_ = ObjStatus::OIS_DO_FINISH;
                engine.setStatusVorn(RetCode::VORN_RC_OK);
                VornCoreActionRecord& output = engine.getActionOutputRecord();
                output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
                output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
                output.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_OK);
            } else {
                askForReplicaFactor(engine);
            }
            return;
        case RetCode::VORN_RC_DR:
        case RetCode::VORN_RC_URM:
        case RetCode::VORN_RC_NAU:
        case RetCode::VORN_RC_GRR:
        case RetCode::VORN_RC_DGR:
        case RetCode::VORN_RC_RHE:
        case RetCode::VORN_RC_NAP:
        case RetCode::VUX_RC_MET:
        case RetCode::VUX_RC_MCT:
        case RetCode::VORN_RC_KO:
        case RetCode::VORN_RC_UTR:
            return finish(engine, peer);
        default:
            unsupported();
    }
}

// ---------------------------------------------------------------- wait steps of the secondary directions

void VornCoreLocalLinkSide::breakReplica(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, VornReturnCode code,
                                              std::optional<VornReturnCode> lfStatus) {
    idRecord.rollBackAllExtObjectRecords();
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.addActionParameter(ObjParam::VOMP_BREAK_REPLICA);
    output.addStatusParameter(ObjParam::VOMP_R_STATUS, code);
    if (lfStatus) {
        output.addStatusParameter(ObjParam::VO_PROF_LF_STATUS, *lfStatus);
    }
    engine.setStatusVorn(code);
    state_ = ObjStatus::OIS_DO_FINISH;
}

void VornCoreLocalLinkSide::replicaUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const auto sendRecords = [&] {
        if (sendReplicaFactorRecords(idRecord, engine)) {
            state_ = ObjStatus::OIS_WAIT_FOR_REPLICA_FACTOR_ACK;
        }
    };
    const VornCoreActionRecord& output = engine.getActionOutputRecord();
    const bool lfReported = output.isActionParameter(ObjParam::VOMP_SYNC_LF_STATUS);
    const RetCode lf = lfReported ? output.getExtObjectStatus(ObjParam::VOMP_SYNC_LF_STATUS) : RetCode(RetCode::VORN_RC_UNKNOWN);
    if (action_ == ObjParam::VOMP_SECONDARY_REPLICA) {
        idRecord.deleteAllExtObjectRecords(engine);
        refreshOffLineSupport(idRecord);
        showEnd(engine);
        state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
        if (lfReported && lf != RetCode::VORN_RC_SLS) {
            syncStatus_ = lf;
            switch (lf) {
                case RetCode::VORN_RC_URM:
                case RetCode::VORN_RC_GRR:
                case RetCode::VORN_RC_RHE:
                    breakReplica(idRecord, engine, lf, std::nullopt);
                    break;
                case RetCode::VORN_RC_LLF:
                case RetCode::VORN_RC_ULF:
                case RetCode::VORN_RC_NAU:
                    breakReplica(idRecord, engine, lf, lf);
                    break;
                case RetCode::VORN_RC_KO:
                    breakReplica(idRecord, engine, RetCode::VORN_RC_BLR, lf);
                    break;
                case RetCode::VORN_RC_BLS: {
                    backwardLfSync_ = true;
                    owner_.resetLfSyncIsConfirmed();
                    idRecord.rollBackMgmtExtObjectRecords();
                    replicaLfIds_ = getReplicaLfList(engine);
                    takeObjectsAndVerifyLf(idRecord, engine, true, std::nullopt, *replicaLfIds_);
                    syncStatus_ = engine.getStatusVorn();
                    break;
                }
                default:
                    unsupported();
            }
            if (state_ != ObjStatus::OIS_DO_FINISH) {
                engine.doUpdateAllObjects(idRecord, this, false, true);
            }
            setWaiting(engine, true);
            return;
        }
        // The objects are replaced: received ones applied, the replica factor's records sent with "COR".
        engine.doUpdateAllObjects(idRecord, this, false, true);
    }
    sendRecords();
    setWaiting(engine, true);
    addStatus(engine, RetCode::VORN_RC_COR);
    engine.setStatusVorn(RetCode::VORN_RC_COR);
    syncStatus_ = RetCode::VORN_RC_COR;
}

void VornCoreLocalLinkSide::takePeerVerificationAndObjects(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    engine.getActionOutputRecord().setAction(ObjMethod::VOM_DUMMY);
    const std::int32_t index = findMgmt(idRecord, ObjMethod::VOM_VORN_LOCAL_LINK);
    const auto input = inputOf(engine);
    const RetCode peer = statusOf(*input);
    require(ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION);
    if (input->isActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON);
    }
    refreshRfProgress(engine, false, true);
    if (peer == RetCode::VORN_RC_RHM) {
        return redirect(engine);
    }
    if (peer == RetCode::VORN_RC_NAP) {
        setWaiting(engine, false);
        state_ = ObjStatus::OIS_FINISHED;
        return;
    }
    if (isOneOf(peer, {RetCode::VUX_RC_MET, RetCode::VUX_RC_MCT, RetCode::VORN_RC_DR, RetCode::VUX_RC_MAD, RetCode::VORN_RC_OPV,
                       RetCode::VORN_RC_GRR, RetCode::VORN_RC_DGR, RetCode::VORN_RC_RHE, RetCode::VORN_RC_URM, RetCode::VORN_RC_EOP,
                       RetCode::VORN_RC_BLR})) {
        return finish(engine, peer);
    }
    if (peer == RetCode::VORN_RC_NAU && syncStatus_ == RetCode::VORN_RC_NAU) {
        // The server took this side's own recall (its user cancelled the
        // factor entry or the link): the link ends as that recall, instead
        // of waiting on for a status of the other side that cannot come.
        return finish(engine, peer);
    }
    if (peer == RetCode::VORN_RC_NTD && !prepareConfirmationShown_) {
        io(engine).confirmReplica(Msg::PREPARE_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
        prepareConfirmationShown_ = true;
    }
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, index),
                                                 engine.getAllActionInputRecords(), this);
    // Until the other side's first outcome comes, it verifies: with the
    // code only there, or when the server said it verifies with its own
    // code, the user is entering it on that device.
    showOtherCodeWait(engine, !input->isActionParameter(ObjParam::VOMP_R_SECONDARY_STATUS) &&
                                  syncStatus_ == RetCode::VORN_RC_UNKNOWN &&
                                  (otherEntersCode(engine) || useSecondaryPersonalFactor_));
    pauseForWaitDelay(engine);
    if (!input->isActionParameter(ObjParam::VOMP_R_SECONDARY_STATUS)) {
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
        if (endIfRecalled(engine)) {
            // Recalled while the other side still confirms or verifies: the room is told.
            return;
        }
        output.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_WFC);
        return;
    }
    if (usePrimaryPersonalFactor_ || owner_.isAutoVerifyLocalFactorInit()) {
        owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
    }
    const RetCode secondary = input->getExtObjectStatus(ObjParam::VOMP_R_SECONDARY_STATUS);
    const auto sendRecords = [&] {
        if (sendReplicaFactorRecords(idRecord, engine)) {
            state_ = ObjStatus::OIS_WAIT_FOR_REPLICA_FACTOR_ACK;
        }
    };
    const std::vector<std::string> noIds;
    switch (secondary) {
        case RetCode::VORN_RC_DLV:
            finishReceivedReplicaLf(idRecord, engine, true, std::nullopt, replicaLfIds_.value_or(noIds));
            syncStatus_ = engine.getStatusVorn();
            if (syncStatus_ == RetCode::VORN_RC_COR) {
                sendRecords();
            }
            return;
        case RetCode::VORN_RC_BLR:
        case RetCode::VORN_RC_URM:
        case RetCode::VORN_RC_LLF:
        case RetCode::VORN_RC_ULF:
            showEnd(engine);
            recallReplica(engine, replicaLfIds_.value_or(noIds));
            setWaiting(engine, false);
            engine.setStatusVorn(secondary);
            state_ = ObjStatus::OIS_FINISHED;
            return;
        case RetCode::VORN_RC_NAU:
            showEnd(engine);
            return finish(engine, RetCode::VORN_RC_NAU);
        case RetCode::VORN_RC_AU:
            if ((action_ == ObjParam::VOMP_SECONDARY_VERIFICATION && useSecondaryPersonalFactor_) ||
                action_ == ObjParam::VOMP_SECONDARY_RECOVERY) {
                setWaiting(engine, false);
                engine.setStatusVorn(RetCode::VORN_RC_OK);
                syncStatus_ = RetCode::VORN_RC_OK;
                sendRecords();
                return;
            }
            replicaLfIds_ = getReplicaLfList(engine);
            takeObjectsAndVerifyLf(idRecord, engine, true, std::nullopt, *replicaLfIds_);
            syncStatus_ = engine.getStatusVorn();
            if (isOneOf(syncStatus_, {RetCode::VORN_RC_OK, RetCode::VORN_RC_COR})) {
                sendRecords();
            }
            return;
        case RetCode::VORN_RC_COR:
        case RetCode::VORN_RC_RLI:
            return replicaUpdate(idRecord, engine);
        case RetCode::VUX_RC_MET:
        case RetCode::VUX_RC_MCT:
            showEnd(engine);
            return finish(engine, secondary);
        case RetCode::VORN_RC_WFC:
            setWaiting(engine, false);
            if (syncStatus_ == RetCode::VORN_RC_COR) {
                engine.setStatusVorn(RetCode::VORN_RC_OK);
            } else if (syncStatus_ != RetCode::VORN_RC_OK) {
                engine.setStatusVorn(syncStatus_);
            }
            if (engine.getStatusVorn() == RetCode::VORN_RC_OK) {
                owner_.setReplicaHomeVux(idRecord, engine);
            }
            sendRecords();
            return;
        case RetCode::VORN_RC_ALF:
            if (engine.getVornCore().getOutVersion() >= 8) {
                unsupported();
            }
            showEnd(engine);
            setWaiting(engine, false);
            engine.setStatusVorn(peer == RetCode::VORN_RC_AU ? RetCode(RetCode::VORN_RC_OK) : RetCode(RetCode::VORN_RC_KO));
            sendRecords();
            return;
        case RetCode::VORN_RC_EOP:
            showEnd(engine);
            return finish(engine, RetCode::VORN_RC_KO);
        case RetCode::VORN_RC_FLS: {
            for (const auto& record : engine.getAllActionInputRecords()) {
                if (record && record->getObjectType() == ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO) {
                    engine.doUpdateAllObjects(idRecord, this, false, true);
                    setWaiting(engine, false);
                    engine.setStatusVorn(RetCode::VORN_RC_OK);
                    refreshRfProgress(engine, false, true);
                    sendRecords();
                    return;
                }
            }
            setWaiting(engine, true);
            state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
            VornCoreActionRecord& output = engine.getActionOutputRecord();
            output.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_FLS);
            output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
            output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
            syncStatus_ = RetCode::VORN_RC_FLS;
            return;
        }
        default: {
            VornCoreActionRecord& output = engine.getActionOutputRecord();
            output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
            output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
            if (io(engine).confirmReplica(Msg::RECALL_LOCAL_LINK, std::nullopt, engine.getIndex(), std::nullopt)) {
                setWaiting(engine, true);
                engine.setStatusVorn(RetCode::VORN_RC_NAU);
                report(engine, RetCode::VORN_RC_NAU);
                syncStatus_ = RetCode::VORN_RC_NAU;
            } else {
                setWaiting(engine, true);
                engine.setStatusVorn(RetCode::VORN_RC_OK);
            }
            return;
        }
    }
}

void VornCoreLocalLinkSide::awaitReplicaFactorAck(VornCoreEnginePort& engine) {
    require(ObjStatus::OIS_WAIT_FOR_REPLICA_FACTOR_ACK);
    engine.getLocalFactorMain().setReplicaHomeVuxParams(engine);
    const auto input = inputOf(engine);
    const RetCode peer = statusOf(*input);
    if (peer == RetCode::VUX_RC_MET || peer == RetCode::VUX_RC_MCT) {
        return finish(engine, peer);
    }
    const RetCode secondary = input->isActionParameter(ObjParam::VOMP_R_SECONDARY_STATUS)
                                  ? input->getExtObjectStatus(ObjParam::VOMP_R_SECONDARY_STATUS)
                                  : RetCode(RetCode::VORN_RC_UNKNOWN);
    if (Rules::otherSideEnd(secondary, RetCode::VORN_RC_UNKNOWN)) {
        // The other side ended the link before its acknowledgement: what it
        // delivered is withdrawn here too, and the link ends as its failure.
        showEnd(engine);
        recallReplica(engine, replicaLfIds_.value_or(std::vector<std::string>{}));
        setWaiting(engine, false);
        engine.setStatusVorn(secondary);
        state_ = ObjStatus::OIS_FINISHED;
        return;
    }
    refreshRfProgress(engine, true, true);
    if (rfAckDone_ && rfSyncDone_) {
        state_ = ObjStatus::OIS_DO_FINISH;
        engine.setStatusVorn(RetCode::VORN_RC_OK);
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
        output.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_OK);
    } else {
        askForReplicaFactor(engine);
    }
}

}  // namespace vorn
