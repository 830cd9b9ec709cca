// VornCoreLocalLinkSide: the wait cycles, the replica-home polling and the wait steps of both directions.
#include "objects/link/VornCoreLocalLinkSide.h"

#include "core/protocol/VornCoreAuthVectorResult.h"
#include "core/convertors/VornCoreDecimal.h"
#include "crypto/VornCryptoServices.h"
#include "objects/link/VornCoreLocalLinkSideInternal.h"

namespace vorn {

using namespace local_link_detail;

namespace {

bool isPrimaryDirection(P action) {
    return isOneOf(action, {P::VOMP_PRIMARY_REPLICA, P::VOMP_PRIMARY_VERIFICATION, P::VOMP_PRIMARY_RECOVERY});
}

bool isSecondaryDirection(P action) {
    return isOneOf(action, {P::VOMP_SECONDARY_REPLICA, P::VOMP_SECONDARY_VERIFICATION, P::VOMP_SECONDARY_RECOVERY});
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
        case S::OIS_INIT:
            switch (engine.getoMethod()) {
                case M::VOM_CREATE_MEETING_ROOM_BY_STORY:
                    createMeetingRoomByStory2(engine);
                    break;
                case M::VOM_ENTER_MEETING_ROOM_BY_STORY:
                    enterMeetingRoomByStory2(engine);
                    break;
                case M::VOM_VORN_LOCAL_LINK:
                    primaryLocalLink2(idRecord, engine, movedLink);
                    break;
                default:
                    unsupported();
            }
            break;
        case S::OIS_WAIT_FOR_SECONDARY_VORN_START:
            primaryLocalLinkWait1(engine, movedLink);
            break;
        case S::OIS_DO_SHARED_SECRET_SYNC:
            primaryLocalLinkSharedSecret(engine);
            if (state_ == S::OIS_CONFIRM_MEETING_ROOM) {
                primaryLocalLink3(idRecord, engine);
                owner_.writeVuxMap(idRecord, engine);
                if (state_ == S::OIS_CONFIRM_MEETING_ROOM && !isPrimaryDirection(action_) &&
                    !isSecondaryDirection(action_)) {
                    unsupported();
                }
            }
            break;
        case S::OIS_CONFIRM_MEETING_ROOM:
            primaryLocalLink3(idRecord, engine);
            owner_.writeVuxMap(idRecord, engine);
            if (state_ == S::OIS_CONFIRM_MEETING_ROOM && !isPrimaryDirection(action_) &&
                !isSecondaryDirection(action_)) {
                unsupported();
            }
            break;
        case S::OIS_DO_MEETING_ROOM_COMFIRMATION:
            if (primary) {
                primaryLocalLinkWait2Prim(idRecord, engine);
            } else if (!secondary) {
                unsupported();
            }
            break;
        case S::OIS_MEETING_ROOM_COMFIRMED:
            if (primary) {
                primaryLocalLinkWait3Prim(idRecord, engine);
            } else if (secondary) {
                unsupported();
            }
            break;
        case S::OIS_VERIFY_LOCAL_FACTOR:
            if (primary) {
                primaryLocalLinkWait4Prim(idRecord, engine);
            } else if (secondary) {
                unsupported();
            }
            break;
        case S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT:
            if (primary) {
                if (action_ == P::VOMP_PRIMARY_REPLICA) {
                    engine.setReplicaRfSync(true);
                }
                primaryLocalLinkWait5Prim(idRecord, engine);
            } else if (secondary) {
                unsupported();
            }
            break;
        case S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION:
            if (primary) {
                unsupported();
            } else if (secondary) {
                if (action_ == P::VOMP_SECONDARY_REPLICA) {
                    engine.setReplicaRfSync(true);
                }
                primaryLocalLinkWait6Sec(idRecord, engine);
            }
            break;
        case S::OIS_WAIT_FOR_REPLICA_FACTOR_ACK:
            if (primary) {
                unsupported();
            } else if (secondary) {
                primaryLocalLinkWait7Sec(engine);
            }
            break;
        case S::OIS_DO_FINISH:
            owner_.setReplicaHomeVux(idRecord, engine);
            primaryLocalLinkEnd(engine);
            break;
        default:
            unsupported();
    }
    if (linkStatus_ == RC::VORN_RC_RHM) {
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
    const auto waitingRoom = [&] { return isOneOf(linkStatus_, {RC::VUX_RC_UMR, RC::VUX_RC_CMR}); };
    if (waitingRoom()) {
        std::int32_t count = 0;
        do {
            homePollPause(engine);
            secondaryRound(url, false, true, engine);
            ++count;
        } while (waitingRoom() && count < maxWaitRounds_);
        // Only a room still not entered at the last poll has timed out.
        if (count >= maxWaitRounds_ && waitingRoom()) {
            linkStatus_ = RC::VUX_RC_MET;
        }
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    if (isOneOf(linkStatus_, {RC::VORN_RC_COR, RC::VORN_RC_RLI})) {
        engine.setStatusVorn(RC::VORN_RC_OK);
        output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_OK);
    } else {
        const RC outcome = homeOutcome();
        engine.setStatusVorn(outcome);
        output.addStatusParameter(P::VOMP_R_STATUS, outcome);
    }
    setWaiting(engine, true);
    state_ = S::OIS_DO_FINISH;
}

VornReturnCode VornCoreLocalLinkSide::homeOutcome() const {
    if (linkStatus_ != RC::VORN_RC_UNKNOWN) {
        return linkStatus_;
    }
    // The home link ended without an outcome of its own (its opening, the proof or the replica
    // refused): a failure, which an unknown status would turn into an "OK" of the run.
    const RC secondary =
        secondaryCore_ ? VornCoreEnginePort::of(secondaryCore_->getEngine()).getStatusVorn() : RC{RC::VORN_RC_UNKNOWN};
    return isOneOf(secondary, {RC::VORN_RC_OK, RC::VORN_RC_UNKNOWN}) ? RC{RC::VORN_RC_ERR} : secondary;
}

void VornCoreLocalLinkSide::primaryLocalLinkWait1(VornCoreEnginePort& engine, bool movedLink) {
    require(S::OIS_WAIT_FOR_SECONDARY_VORN_START);
    engine.getLocalFactorMain().setReplicaHomeVuxParams(engine);
    pauseForWaitDelay(engine);
    const auto input = inputOf(engine);
    RC status{RC::VORN_RC_UNKNOWN};
    if (hasParameters(*input)) {
        if (input->isActionParameter(P::VOMP_R_STATUS)) {
            status = input->getExtObjectStatus(P::VOMP_R_STATUS);
            if (!movedLink) {
                io(engine).finishLocalCommunication();
            }
        }
        if (isOneOf(status, {RC::VORN_RC_OK, RC::VUX_RC_MRC})) {
            // The other side proved the link secret: its successor value, when
            // sent, must be the digest of valueK, and the server must have
            // accepted the anti-attack item; a party without the secret gets nothing.
            if (input->isActionParameter(P::VOMP_VSP_SUCCESSOR_K)) {
                const Exposed valueK(copy(valueK_));
                const Exposed expected(VornCoreMath::getValueK(valueK.get(), requireDigest(hashAlgorithm_)));
                if (!VornCryptoServices::isMacEqual(input->getByteActionParameter(P::VOMP_VSP_SUCCESSOR_K),
                                                    expected.get())) {
                    return end(engine, RC::VORN_RC_ICF);
                }
            }
            const auto verdict = engine.getAuthVectorResultItem(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K);
            if (!verdict) {
                return end(engine, RC::VUX_RC_ADM);
            }
            if (!verdict->isSuccess()) {
                return end(engine, RC::VUX_RC_MAD);
            }
            if (!valuePK_) {
                unsupported();
            }
            VornCoreActionRecord& output = engine.getActionOutputRecord();
            output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
            {
                const Exposed valuePK(copy(valuePK_));
                output.addActionParameter(P::VOMP_VSP_VALUE_PK, valuePK.get());
            }
            output.addStatusParameter(P::VOMP_R_STATUS, status);
            output.setAction(M::VOM_VORN_LOCAL_LINK);
            state_ = S::OIS_DO_SHARED_SECRET_SYNC;
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_OK);
            return;
        }
    }
    if (status == RC::VORN_RC_NAP) {
        setWaiting(engine, false);
        state_ = S::OIS_FINISHED;
        return;
    }
    if (isOneOf(status, {RC::VUX_RC_MET, RC::VUX_RC_MCT, RC::VORN_RC_DR, RC::VUX_RC_MAD, RC::VORN_RC_OPV,
                         RC::VORN_RC_GRR, RC::VORN_RC_DGR, RC::VORN_RC_RHE, RC::VORN_RC_URM})) {
        return finish(engine, status);
    }
    if (io(engine).confirmReplica(Msg::RECALL_LOCAL_LINK, std::nullopt, engine.getIndex(), std::nullopt)) {
        setWaiting(engine, true);
        engine.setStatusVorn(RC::VORN_RC_NAU);
        report(engine, RC::VORN_RC_NAU);
        syncStatus_ = RC::VORN_RC_NAU;
        state_ = S::OIS_DO_FINISH;
    }
}

void VornCoreLocalLinkSide::primaryLocalLinkSharedSecret(VornCoreEnginePort& engine) {
    require(S::OIS_DO_SHARED_SECRET_SYNC);
    const auto input = inputOf(engine);
    const RC status = statusOf(*input);
    if (status == RC::VORN_RC_RHM) {
        return redirect(engine);
    }
    if (status != RC::VORN_RC_UNKNOWN && status != RC::VORN_RC_OK) {
        io(engine).confirmReplica(Msg::FINISH_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
        return finish(engine, status);
    }
    if (isOneOf(action_, {P::VOMP_PRIMARY_VERIFICATION, P::VOMP_PRIMARY_RECOVERY, P::VOMP_SECONDARY_REPLICA,
                          P::VOMP_SECONDARY_VERIFICATION, P::VOMP_SECONDARY_RECOVERY})) {
        state_ = S::OIS_CONFIRM_MEETING_ROOM;
        setWaiting(engine, true);
        engine.setStatusVorn(RC::VORN_RC_OK);
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (input->isActionParameter(P::VO_PAR_VORN_NO_SECRET)) {
        if (lf.isCurrentVornSharedSecretEmpty()) {
            lf.initVornEncryption();
        }
        lf.setReplicaSharedSecretSync(true);
        state_ = S::OIS_CONFIRM_MEETING_ROOM;
    }
    if (input->isActionParameter(P::VOMP_SYNC_LF_INTERNAL_KEY)) {
        lf.verifyVornVersion(engine.getAllActionInputRecords());
        for (const auto& record : engine.getAllActionInputRecords()) {
            // Records without a secret carry nothing to settle.
            if (!record || !record->isActionParameter(P::VOMP_SYNC_LF_INTERNAL_KEY)) {
                continue;
            }
            const Exposed peer(lf.doVornPrimaryDecryption(record->getByteActionParameter(P::VOMP_SYNC_LF_INTERNAL_KEY),
                                                          *this));
            const auto idText = record->getStringActionParameter(P::VO_PAR_VORN_SECRET_REFRESH_ID);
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
                    return end(engine, RC::VORN_RC_URM);
                }
            }
        }
        state_ = S::OIS_CONFIRM_MEETING_ROOM;
    }
    setWaiting(engine, true);
    engine.setStatusVorn(RC::VORN_RC_OK);
}

// ---------------------------------------------------------------- wait steps of the primary directions

void VornCoreLocalLinkSide::primaryLocalLinkWait2Prim(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(S::OIS_DO_MEETING_ROOM_COMFIRMATION);
    const auto input = inputOf(engine);
    if (input->isActionParameter(P::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(P::VOMP_R_CONFIRMATION_ICON);
    }
    const RC peer = statusOf(*input);
    switch (peer) {
        case RC::VORN_RC_DR:
        case RC::VORN_RC_ERR:
            showEnd(engine);
            return finish(engine, peer);
        case RC::VORN_RC_NAU:
        case RC::VORN_RC_RHE:
            return finish(engine, peer);
        case RC::VORN_RC_RHM:
            return redirect(engine);
        default:
            primaryLfVerification1(idRecord, engine, true);
            if ((state_ == S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT || state_ == S::OIS_MEETING_ROOM_COMFIRMED) &&
                isReplicaValue(action_)) {
                sendReplicaFactorRecords(idRecord, engine);
            }
    }
}

void VornCoreLocalLinkSide::primaryLocalLinkWait3Prim(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(S::OIS_MEETING_ROOM_COMFIRMED);
    engine.getActionOutputRecord().setAction(M::VOM_DUMMY);
    applyFactorRecords(idRecord, engine, M::VOM_VERIFY_LF);
    const RC peer = statusOf(*inputOf(engine));
    const auto requireAck = [&] {
        refreshRfProgress(engine, true, false);
        if (!rfAckDone_) {
            unsupported();
        }
    };
    const bool verifiesPrimaryFactor = (action_ == P::VOMP_PRIMARY_VERIFICATION && usePrimaryPersonalFactor_) ||
                                       action_ == P::VOMP_PRIMARY_RECOVERY;
    switch (peer) {
        case RC::VUX_RC_MRC:
            primaryLfVerification1(idRecord, engine, true);
            if (state_ == S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT) {
                requireAck();
                if (isReplicaValue(action_)) {
                    sendReplicaFactorRecords(idRecord, engine);
                }
            }
            return;
        case RC::VORN_RC_DLV:
            if (!verifiesPrimaryFactor) {
                unsupported();
            }
            owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_WFC);
            return;
        case RC::VORN_RC_COR: {
            engine.getLocalFactorMain().confirmLfVerificationSuccess();
            setWaiting(engine, false);
            engine.setStatusVorn(RC::VORN_RC_OK);
            state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
            requireAck();
            const auto records = engine.getLocalFactorMain().doPrepareSynchronizeRf(
                {}, idRecord.getSpid(), engine, M::VOM_SYNCHRONIZE_REPLICA_RF, targetVornRf_);
            if (!records.empty()) {
                setWaiting(engine, true);
                report(engine, RC::VORN_RC_OK);
                state_ = S::OIS_DO_FINISH;
                for (const auto& record : records) {
                    engine.addActionOutputRecord(record);
                }
            }
            return;
        }
        case RC::VORN_RC_BLR:
        case RC::VORN_RC_ULF:
            return finish(engine, RC::VORN_RC_KO);
        case RC::VORN_RC_LLF:
        case RC::VORN_RC_URM:
        case RC::VORN_RC_GRR:
        case RC::VORN_RC_DGR:
        case RC::VORN_RC_RHE:
        case RC::VORN_RC_NAU:
            return finish(engine, peer);
        case RC::VORN_RC_WFC:
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_WFC);
            return;
        case RC::VORN_RC_NTD:
            if (engine.getStatusVorn() != RC::VORN_RC_WFC && engine.getStatusVorn() != RC::VORN_RC_OK) {
                unsupported();
            }
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            return;
        default:
            return;
    }
}

void VornCoreLocalLinkSide::primaryLocalLinkWait4Prim(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(S::OIS_VERIFY_LOCAL_FACTOR);
    const RC peer = statusOf(*inputOf(engine));
    if (peer == RC::VORN_RC_DLV) {
        if ((action_ == P::VOMP_PRIMARY_VERIFICATION && usePrimaryPersonalFactor_) ||
            action_ == P::VOMP_PRIMARY_RECOVERY) {
            owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_WFC);
        } else {
            primaryLfVerification2(idRecord, engine, true);
            setWaiting(engine, true);
        }
        state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
        sendReplicaFactorRecords(idRecord, engine);
        return;
    }
    if (isOneOf(peer, {RC::VORN_RC_BLR, RC::VORN_RC_DR, RC::VORN_RC_URM, RC::VORN_RC_LLF, RC::VORN_RC_ULF,
                       RC::VORN_RC_NAU, RC::VORN_RC_GRR, RC::VORN_RC_DGR, RC::VORN_RC_RHE})) {
        finish(engine, RC::VORN_RC_KO);
    }
}

void VornCoreLocalLinkSide::primaryLocalLinkWait5Prim(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT);
    engine.getLocalFactorMain().setReplicaHomeVuxParams(engine);
    pauseForWaitDelay(engine);
    refreshRfProgress(engine, true, true);
    const std::int32_t index = findMgmt(idRecord, M::VOM_VERIFY_LF);
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, index),
                                                 engine.getAllActionInputRecords(), this);
    const RC peer = statusOf(*inputOf(engine));
    const auto replicaResult = [&] {
        if (rfAckDone_ && rfSyncDone_) {
            closeWithOk(engine);
        } else {
            askForReplicaFactor(engine);
        }
    };
    switch (peer) {
        case RC::VORN_RC_BLR:
        case RC::VORN_RC_ULF:
            return finish(engine, RC::VORN_RC_KO);
        case RC::VORN_RC_LLF:
            return finish(engine, RC::VORN_RC_LLF);
        case RC::VORN_RC_AU:
            if ((action_ == P::VOMP_PRIMARY_VERIFICATION && (useSecondaryPersonalFactor_ || initSecondaryPersonalFactor_)) ||
                action_ == P::VOMP_PRIMARY_RECOVERY) {
                return finish(engine, RC::VORN_RC_OK);
            }
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_AU);
            return;
        case RC::VORN_RC_ERR:
            showEnd(engine);
            return finish(engine, RC::VORN_RC_ERR);
        case RC::VORN_RC_COR:
            if (isReplicaLink(action_)) {
                engine.doUpdateAllObjects(idRecord, this, false, true);
            }
            if (!isReplicaValue(action_)) {
                return closeWithOk(engine);
            }
            replicaResultReceived_ = true;
            return replicaResult();
        case RC::VORN_RC_WFC:
        case RC::VORN_RC_UNKNOWN:
            if (replicaResultReceived_) {
                return replicaResult();
            }
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_WFC);
            return;
        case RC::VORN_RC_DSV: {
            initPrimaryPersonalFactor_ = true;
            if (index == NOT_CREATED) {
                return;
            }
            const auto created = engine.getLocalFactorMain().createLocalFactor(
                idRecord, engine, index, P::VOMP_USE_PERSONAL_FACTOR, AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR,
                action_);
            if (created.getStatus() == RC::VORN_RC_OK) {
                addLfStatus(engine, created.getStatus());
                engine.getLocalFactorMain().prepareSyncLfData(runEngine(engine), this);
                report(engine, RC::VORN_RC_FLS);
                setWaiting(engine, true);
                engine.setStatusVorn(RC::VORN_RC_FLS);
            } else {
                addStatus(engine, RC::VORN_RC_BLR);
                engine.setStatusVorn(RC::VORN_RC_BLR);
                addLfStatus(engine, created.getStatus());
                setWaiting(engine, true);
                state_ = S::OIS_DO_FINISH;
            }
            return;
        }
        case RC::VORN_RC_RHM:
            return redirect(engine);
        case RC::VUX_RC_RFC:
            refreshRfProgress(engine, true, true);
            if (rfAckDone_ && rfSyncDone_) {
                state_ = S::OIS_DO_FINISH;
                engine.setStatusVorn(RC::VORN_RC_OK);
                VornCoreActionRecord& output = engine.getActionOutputRecord();
                output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
                output.setAction(M::VOM_VORN_LOCAL_LINK);
                output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_OK);
            } else {
                askForReplicaFactor(engine);
            }
            return;
        case RC::VORN_RC_DR:
        case RC::VORN_RC_URM:
        case RC::VORN_RC_NAU:
        case RC::VORN_RC_GRR:
        case RC::VORN_RC_DGR:
        case RC::VORN_RC_RHE:
        case RC::VORN_RC_NAP:
        case RC::VUX_RC_MET:
        case RC::VUX_RC_MCT:
        case RC::VORN_RC_KO:
        case RC::VORN_RC_UTR:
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
    output.addActionParameter(P::VOMP_BREAK_REPLICA);
    output.addStatusParameter(P::VOMP_R_STATUS, code);
    if (lfStatus) {
        output.addStatusParameter(P::VO_PROF_LF_STATUS, *lfStatus);
    }
    engine.setStatusVorn(code);
    state_ = S::OIS_DO_FINISH;
}

void VornCoreLocalLinkSide::replicaUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const auto sendRecords = [&] {
        if (sendReplicaFactorRecords(idRecord, engine)) {
            state_ = S::OIS_WAIT_FOR_REPLICA_FACTOR_ACK;
        }
    };
    const VornCoreActionRecord& output = engine.getActionOutputRecord();
    const bool lfReported = output.isActionParameter(P::VOMP_SYNC_LF_STATUS);
    const RC lf = lfReported ? output.getExtObjectStatus(P::VOMP_SYNC_LF_STATUS) : RC(RC::VORN_RC_UNKNOWN);
    if (action_ == P::VOMP_SECONDARY_REPLICA) {
        idRecord.deleteAllExtObjectRecords(engine);
        refreshOffLineSupport(idRecord);
        showEnd(engine);
        state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
        if (lfReported && lf != RC::VORN_RC_SLS) {
            syncStatus_ = lf;
            switch (lf) {
                case RC::VORN_RC_URM:
                case RC::VORN_RC_GRR:
                case RC::VORN_RC_RHE:
                    breakReplica(idRecord, engine, lf, std::nullopt);
                    break;
                case RC::VORN_RC_LLF:
                case RC::VORN_RC_ULF:
                case RC::VORN_RC_NAU:
                    breakReplica(idRecord, engine, lf, lf);
                    break;
                case RC::VORN_RC_KO:
                    breakReplica(idRecord, engine, RC::VORN_RC_BLR, lf);
                    break;
                case RC::VORN_RC_BLS: {
                    backwardLfSync_ = true;
                    owner_.resetLfSyncIsComfirmed();
                    idRecord.rollBackMgmtExtObjectRecords();
                    replicaLfIds_ = getReplicaLfList(engine);
                    secondaryLfVerification1(idRecord, engine, true, std::nullopt, *replicaLfIds_);
                    syncStatus_ = engine.getStatusVorn();
                    break;
                }
                default:
                    unsupported();
            }
            if (state_ != S::OIS_DO_FINISH) {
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
    addStatus(engine, RC::VORN_RC_COR);
    engine.setStatusVorn(RC::VORN_RC_COR);
    syncStatus_ = RC::VORN_RC_COR;
}

void VornCoreLocalLinkSide::primaryLocalLinkWait6Sec(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    engine.getActionOutputRecord().setAction(M::VOM_DUMMY);
    const std::int32_t index = findMgmt(idRecord, M::VOM_VORN_LOCAL_LINK);
    const auto input = inputOf(engine);
    const RC peer = statusOf(*input);
    require(S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION);
    if (input->isActionParameter(P::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(P::VOMP_R_CONFIRMATION_ICON);
    }
    refreshRfProgress(engine, false, true);
    if (peer == RC::VORN_RC_RHM) {
        return redirect(engine);
    }
    if (peer == RC::VORN_RC_NAP) {
        setWaiting(engine, false);
        state_ = S::OIS_FINISHED;
        return;
    }
    if (isOneOf(peer, {RC::VUX_RC_MET, RC::VUX_RC_MCT, RC::VORN_RC_DR, RC::VUX_RC_MAD, RC::VORN_RC_OPV,
                       RC::VORN_RC_GRR, RC::VORN_RC_DGR, RC::VORN_RC_RHE, RC::VORN_RC_URM, RC::VORN_RC_EOP,
                       RC::VORN_RC_BLR})) {
        return finish(engine, peer);
    }
    if (peer == RC::VORN_RC_NTD && !prepareConfirmationShown_) {
        io(engine).confirmReplica(Msg::PREPARE_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
        prepareConfirmationShown_ = true;
    }
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, index),
                                                 engine.getAllActionInputRecords(), this);
    pauseForWaitDelay(engine);
    if (!input->isActionParameter(P::VOMP_R_SECONDARY_STATUS)) {
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        output.setAction(M::VOM_VORN_LOCAL_LINK);
        output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_WFC);
        return;
    }
    if (usePrimaryPersonalFactor_ || owner_.isAutoVerifyLocalFactorInit()) {
        owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
    }
    const RC secondary = input->getExtObjectStatus(P::VOMP_R_SECONDARY_STATUS);
    const auto sendRecords = [&] {
        if (sendReplicaFactorRecords(idRecord, engine)) {
            state_ = S::OIS_WAIT_FOR_REPLICA_FACTOR_ACK;
        }
    };
    const std::vector<std::string> noIds;
    switch (secondary) {
        case RC::VORN_RC_DLV:
            secondaryLfVerification2(idRecord, engine, true, std::nullopt, replicaLfIds_.value_or(noIds));
            syncStatus_ = engine.getStatusVorn();
            if (syncStatus_ == RC::VORN_RC_COR) {
                sendRecords();
            }
            return;
        case RC::VORN_RC_BLR:
        case RC::VORN_RC_URM:
        case RC::VORN_RC_LLF:
        case RC::VORN_RC_ULF:
            showEnd(engine);
            recallReplica(engine, replicaLfIds_.value_or(noIds));
            setWaiting(engine, false);
            engine.setStatusVorn(secondary);
            state_ = S::OIS_FINISHED;
            return;
        case RC::VORN_RC_NAU:
            showEnd(engine);
            return finish(engine, RC::VORN_RC_NAU);
        case RC::VORN_RC_AU:
            if ((action_ == P::VOMP_SECONDARY_VERIFICATION && useSecondaryPersonalFactor_) ||
                action_ == P::VOMP_SECONDARY_RECOVERY) {
                setWaiting(engine, false);
                engine.setStatusVorn(RC::VORN_RC_OK);
                syncStatus_ = RC::VORN_RC_OK;
                sendRecords();
                return;
            }
            replicaLfIds_ = getReplicaLfList(engine);
            secondaryLfVerification1(idRecord, engine, true, std::nullopt, *replicaLfIds_);
            syncStatus_ = engine.getStatusVorn();
            if (isOneOf(syncStatus_, {RC::VORN_RC_OK, RC::VORN_RC_COR})) {
                sendRecords();
            }
            return;
        case RC::VORN_RC_COR:
        case RC::VORN_RC_RLI:
            return replicaUpdate(idRecord, engine);
        case RC::VUX_RC_MET:
        case RC::VUX_RC_MCT:
            showEnd(engine);
            return finish(engine, secondary);
        case RC::VORN_RC_WFC:
            setWaiting(engine, false);
            if (syncStatus_ == RC::VORN_RC_COR) {
                engine.setStatusVorn(RC::VORN_RC_OK);
            } else if (syncStatus_ != RC::VORN_RC_OK) {
                engine.setStatusVorn(syncStatus_);
            }
            if (engine.getStatusVorn() == RC::VORN_RC_OK) {
                owner_.setReplicaHomeVux(idRecord, engine);
            }
            sendRecords();
            return;
        case RC::VORN_RC_ALF:
            if (engine.getVornCore().getOutVersion() >= 8) {
                unsupported();
            }
            showEnd(engine);
            setWaiting(engine, false);
            engine.setStatusVorn(peer == RC::VORN_RC_AU ? RC(RC::VORN_RC_OK) : RC(RC::VORN_RC_KO));
            sendRecords();
            return;
        case RC::VORN_RC_EOP:
            showEnd(engine);
            return finish(engine, RC::VORN_RC_KO);
        case RC::VORN_RC_FLS: {
            for (const auto& record : engine.getAllActionInputRecords()) {
                if (record && record->getObjectType() == E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO) {
                    engine.doUpdateAllObjects(idRecord, this, false, true);
                    setWaiting(engine, false);
                    engine.setStatusVorn(RC::VORN_RC_OK);
                    refreshRfProgress(engine, false, true);
                    sendRecords();
                    return;
                }
            }
            setWaiting(engine, true);
            state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
            VornCoreActionRecord& output = engine.getActionOutputRecord();
            output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_FLS);
            output.setAction(M::VOM_VORN_LOCAL_LINK);
            output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
            syncStatus_ = RC::VORN_RC_FLS;
            return;
        }
        default: {
            VornCoreActionRecord& output = engine.getActionOutputRecord();
            output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
            output.setAction(M::VOM_VORN_LOCAL_LINK);
            if (io(engine).confirmReplica(Msg::RECALL_LOCAL_LINK, std::nullopt, engine.getIndex(), std::nullopt)) {
                setWaiting(engine, true);
                engine.setStatusVorn(RC::VORN_RC_NAU);
                report(engine, RC::VORN_RC_NAU);
                syncStatus_ = RC::VORN_RC_NAU;
            } else {
                setWaiting(engine, true);
                engine.setStatusVorn(RC::VORN_RC_OK);
            }
            return;
        }
    }
}

void VornCoreLocalLinkSide::primaryLocalLinkWait7Sec(VornCoreEnginePort& engine) {
    require(S::OIS_WAIT_FOR_REPLICA_FACTOR_ACK);
    engine.getLocalFactorMain().setReplicaHomeVuxParams(engine);
    const RC peer = statusOf(*inputOf(engine));
    if (peer == RC::VUX_RC_MET || peer == RC::VUX_RC_MCT) {
        return finish(engine, peer);
    }
    refreshRfProgress(engine, true, true);
    if (rfAckDone_ && rfSyncDone_) {
        state_ = S::OIS_DO_FINISH;
        engine.setStatusVorn(RC::VORN_RC_OK);
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        output.setAction(M::VOM_VORN_LOCAL_LINK);
        output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_OK);
    } else {
        askForReplicaFactor(engine);
    }
}

}  // namespace vorn
