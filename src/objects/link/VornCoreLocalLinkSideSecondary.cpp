// VornCoreLocalLinkSide: the secondary side: the scanned request, the secondary run's opening, cycles and end.
#include "objects/link/VornCoreLocalLinkSide.h"

#include <algorithm>
#include <limits>

#include "core/ports/VornCoreStoreEnv.h"
#include "core/protocol/VornCoreAuthVectorResult.h"
#include "core/records/BrowserControlSet.h"
#include "core/run/VornCoreInput.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "foundation/text/Base64.h"
#include "objects/link/VornCoreLocalLinkSideInternal.h"
#include "platform/run/Clock.h"
#include "transport/ServerUrl.h"

namespace vorn {

using namespace local_link_detail;

namespace {

bool anyPresent(const VornCoreActionRecord& input, std::initializer_list<ObjParam::Id> names) {
    for (const auto name : names) {
        if (input.isActionParameter(name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- the secondary side

OptChars VornCoreLocalLinkSide::getLocalLinkSecondaryVornReturnName() const {
    return secondaryCore_ ? secondaryCore_->getSecondaryVornReturnName() : OptChars();
}

bool VornCoreLocalLinkSide::secondaryLocalLinkQr(const VornCoreInput& input, std::int32_t index,
                                                      const VornCoreEnv& env,
                                                      const std::shared_ptr<VornSender>& sender) {
    // A code that cannot be a link ends here, before anything is sent.
    const auto& url = input.getVuxUrl();
    if (!url || !ServerUrl::isAcceptable(*url)) {
        unsupported();
    }
    const auto parameters = input.getLocalParameters();
    const std::optional<std::string> text = VornCoreMath::getLocalLinkSecretText(parameters.get());
    OptBytes secret;
    if (text) {
        try {
            secret = Base64::decode(*text);
        } catch (const std::exception&) {
            secret.reset();
        }
    }
    if (!secret || !Rules::isAcceptedLocalKeySize(static_cast<std::int32_t>(secret->size()))) {
        if (secret) {
            SecureBytes::wipe(*secret);
        }
        unsupported();
    }
    linkSecret_ = secure(std::move(secret));
    bool result = secondaryLocalLink(*url, index, env, sender, true, false, nullptr);
    if (linkStatus_ == RetCode::VORN_RC_RHM) {
        result = changedSecondaryLocalLink(replicaHomeVuxUrl_.value_or(std::string()), index, env, sender);
    }
    if (secondaryCore_) {
        VornCoreEnginePort& engine = engineOf(*secondaryCore_);
        if (const auto record = engine.getActSecIdRecord()) {
            engine.getLocalFactorMain().finalLfUpdate(record);
        }
    }
    return result;
}

bool VornCoreLocalLinkSide::secondaryLocalLink(const std::string& vuxUrl, std::int32_t index,
                                                    const VornCoreEnv& env,
                                                    const std::shared_ptr<VornSender>& sender, bool createCore,
                                                    bool vornCommunication, VornCoreEnginePort* callerEngine) {
    linkStatus_ = RetCode::VORN_RC_UNKNOWN;
    secondaryVorn_ = true;
    if (createCore || !secondaryCore_) {
        // A nested run of the caller's run shares its cancel and deadline.
        secondaryCore_ = callerEngine != nullptr ? callerEngine->getVornCore().newVornCore()
                                                 : VornCoreRunPort::create(index, env, sender);
    }
    VornCoreRunPort& core = *secondaryCore_;
    VornCoreEnginePort& engine = engineOf(core);
    if (callerEngine != nullptr) {
        for (const auto& spid : callerEngine->getSxSpid()) {
            engine.addSxSpid(spid);
        }
    }
    const VornCoreRunPort::ActionRecords records{[] {
        auto record = std::make_shared<VornCoreActionRecord>();
        record->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        record->setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
        return record;
    }()};
    {
        std::lock_guard lock(core.getStore().getStoreLock());
        controlsBefore_ = core.getStore().getBrowserControl();
    }
    try {
        core.secondaryVuxCommunication(&core.getEngine(), vuxUrl, OptChars(CharArray{}), &records, 1,
                                       vornCommunication, true);
    } catch (const std::exception& error) {
        if (!isSecondaryError(error)) {
            throw;
        }
        engine.setStatusVorn(RetCode::VORN_RC_SCE);
        showEnd(engine);
        engine.setFinalGuiSignals(engine.getStatusVorn());
        return true;
    }
    engine.addSxSpid(engine.getSecSpid());
    env.getIO().showDisplay(engine.getSecSpid(), core.getGuiControl(), engine.getIndex());
    if (engine.getStatusVorn() != RetCode::VORN_RC_OK) {
        showEnd(engine);
        engine.setFinalGuiSignals(engine.getStatusVorn());
        return true;
    }
    loopStart_ = Clock::get()->nowMillis();
    loopRounds_ = 0;
    try {
        return secondaryAfterOpening(core, vuxUrl, index, env);
    } catch (const LinkStopped& stop) {
        // Out of time or recalled: the other side is told, and the link ends as a failure does.
        recallSecReplica(core, replicaLfIds_.value_or(std::vector<std::string>{}));
        // The end alone: the answer of the round it stopped (its "WFC") would
        // be the status the room reads first.
        auto end = std::make_shared<VornCoreActionRecord>();
        end->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        end->addStatusParameter(ObjParam::VOMP_R_STATUS, stop.code);
        end->setAction(ObjMethod::VOM_VORN_LOCAL_LINK_END);
        engine.setActionOutputRecord(end);
        state_ = ObjStatus::OIS_FINISHED;
        // The failure first, so that the replica's end undoes rather than confirms.
        engine.setStatusVorn(stop.code);
        replicaEnd(engine.getSecSpid(), engine);
        core.secondaryVuxWaitServiceCall(vuxUrl);
        if (core.wasDirectInit()) {
            withdrawIdentity(core, index);  // as at any failed end (secondaryEnd)
        }
        showEnd(engine);
        takeSecSpid(engine);
        engine.setStatusVorn(stop.code);
        engine.setFinalGuiSignals(stop.code);
        linkStatus_ = stop.code;
        return true;
    } catch (const std::exception&) {
        // The link broke off on an error (the server ended the exchange, a
        // step refused what it got): what it delivered goes, and so does the
        // identity made for it, before the error ends the run.
        try {
            if (core.wasDirectInit()) {
                recallSecReplica(core, replicaLfIds_.value_or(std::vector<std::string>{}));
            }
            // A failed end: the shared secret the link brought goes too.
            if (engine.getStatusVorn() == RetCode::VORN_RC_OK) {
                engine.setStatusVorn(RetCode::VORN_RC_ERR);
            }
            replicaEnd(engine.getSecSpid(), engine);
            if (core.wasDirectInit()) {
                withdrawIdentity(core, index);
            }
        } catch (const std::exception&) {
            // the run ends on the first error
        }
        throw;
    }
}

bool VornCoreLocalLinkSide::secondaryAfterOpening(VornCoreRunPort& core, const std::string& url,
                                                       std::int32_t index, const VornCoreEnv& env) {
    VornCoreEnginePort& engine = engineOf(core);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    state_ = ObjStatus::OIS_INIT;
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    const std::int32_t objectIndex = findOrCreate(idRecord, ObjMethod::VOM_VORN_LOCAL_LINK);
    auto input = inputOf(engine);
    auto profile = profileAt(&idRecord, objectIndex);
    takeLockSettings(*input, profile.get());
    takeReferenceSettings(*input, engine);
    takeAlgorithmSettings(*input, profile.get());
    lf.updateLfWithLink(shared(idRecord), core.getEngine(), objectAt(idRecord, objectIndex),
                        engine.getAllActionInputRecords(), this);

    // The proof: the room id and valueK in the record, valuePK in the vectors.
    hashAlgorithm_ = requireDigest(input->getStringActionParameter(ObjParam::VO_PROF_HASH_ALGORITHM));
    auto wait = std::make_shared<VornCoreWaitControlRecord>();
    wait->setDelay(input->isActionParameter(ObjParam::VO_PAR_WAITING_DELAY) ? intOf(*input, ObjParam::VO_PAR_WAITING_DELAY)
                                                                     : std::numeric_limits<std::int32_t>::min());
    deriveDigests(engine);
    const std::string nameAlgorithm = requireHmac(input->getStringActionParameter(ObjParam::VO_PROF_NAME_ALGORITHM));
    const std::string coding = requireText(input->getStringActionParameter(ObjParam::VO_PROF_SIGNATURE_CODING_NAME));
    Bytes roomId;
    {
        const Exposed secret(copy(linkSecret_));
        roomId = VornCoreMath::getMeetingRoomId(secret.get(), nameAlgorithm, coding);
    }
    lf.setMeetingRoomId(roomId);
    auto proof = std::make_shared<VornCoreActionRecord>();
    proof->setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
    proof->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    proof->addActionParameter(ObjParam::VOMP_MEETING_ROOM_ID, Base64::encode(roomId));
    {
        const Exposed valueK(copy(valueK_));
        proof->addActionParameter(ObjParam::VOMP_VSP_VALUE_K, valueK.get());
    }
    engine.setActionOutputRecord(proof);
    addReplicaVuxList(engine, idRecord);
    {
        const std::int32_t peer = core.getSecondaryOutVersion();
        const Exposed valuePK(copy(valuePK_));
        engine.prepareLocalLinkAntiAttack(&idRecord, valuePK.get(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK,
                                          peer);
        engine.prepareLocalLinkAntiAttackReference(&idRecord, valuePK.get(),
                                                   AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, peer);
    }
    core.secondaryVuxWaitServiceCall(url);
    automaticDirection(engine);

    // The answer to the proof.
    RetCode status{RetCode::VORN_RC_UNKNOWN};
    input = inputOf(engine);
    if (hasParameters(*input)) {
        if (input->isActionParameter(ObjParam::VOMP_R_STATUS)) {
            status = input->getExtObjectStatus(ObjParam::VOMP_R_STATUS);
        }
        if (status != RetCode::VORN_RC_OK) {
            if (status == RetCode::VORN_RC_RHM) {
                if (!input->isActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID)) {
                    // A redirection that names no home cannot be followed.
                    if (core.wasDirectInit()) {
                        withdrawIdentity(core, index);
                    }
                    showEnd(engine);
                    engine.setStatusVorn(RetCode::VORN_RC_ERR);
                    linkStatus_ = RetCode::VORN_RC_ERR;
                    engine.setFinalGuiSignals(RetCode::VORN_RC_ERR);
                    return true;
                }
                linkStatus_ = RetCode::VORN_RC_RHM;
                replicaHomeVuxUrl_ = input->getStringSecondaryActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
                takeReplicaDirection(*input, action_);
                changeMyHomeVux(engine);
                if (core.wasDirectInit()) {
                    withdrawIdentity(core, index);
                    changeMyHomeVux(engine);
                }
                return false;
            }
            if (core.wasDirectInit()) {
                withdrawIdentity(core, index);
            }
            showEnd(engine);
            engine.setStatusVorn(status);
            if (status != RetCode::VORN_RC_NAU) {
                linkStatus_ = status;
            }
            engine.setFinalGuiSignals(RetCode::VORN_RC_ERR);
            return true;
        }
    }
    // No verdict, or a failed one: the server did not accept the proof.
    const auto verdict = engine.getAuthVectorResultItem(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK);
    if (!verdict) {
        return secondaryClose(core, url, RetCode::VUX_RC_ADM, RetCode::VORN_RC_ERR);
    }
    if (!verdict->isSuccess()) {
        return secondaryClose(core, url, RetCode::VUX_RC_MAD, RetCode::VORN_RC_ERR);
    }
    takeLockSettings(*input, profileAt(&idRecord, objectIndex).get());
    if (input->isActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON);
    }
    lf.setReplicaHomeVuxParams(engine);
    env.getIO().setRecallConfirmReplica(false);
    takeReplicaDirection(*input, action_);
    if (input->isActionParameter(ObjParam::VOMP_USE_PERSONAL_FACTOR)) {
        lf.setForcedReplicaLf(true);
    }
    try {
        if (isReplicaImpossible(engine.getSecSpid(), engine)) {
            return secondaryClose(core, url, RetCode::VORN_RC_GRR, RetCode::VORN_RC_ERR);
        }
        if (isBlockingLocalReplica(engine.getSecSpid(), engine)) {
            return secondaryClose(core, url, RetCode::VORN_RC_LRD, RetCode::VORN_RC_LRD);
        }
    } catch (const std::exception& error) {
        if (!isSecondaryError(error)) {
            throw;
        }
        return secondaryClose(core, url, RetCode::VORN_RC_SCE, RetCode::VORN_RC_SCE);
    }
    if (input->isActionParameter(ObjParam::VOMP_PRIMARY_VERIFICATION)) {
        action_ = ObjParam::VOMP_PRIMARY_VERIFICATION;
        if (input->isActionParameter(ObjParam::VOMP_INIT_SECONDARY_PERSONAL_FACTOR)) {
            initSecondaryPersonalFactor_ = true;
            owner_.setUsePf(true);
        }
        if (input->isActionParameter(ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR)) {
            owner_.setUsePf(true);
        }
    }
    if (input->isActionParameter(ObjParam::VOMP_SECONDARY_VERIFICATION)) {
        action_ = ObjParam::VOMP_SECONDARY_VERIFICATION;
        if (input->isActionParameter(ObjParam::VOMP_INIT_PRIMARY_PERSONAL_FACTOR)) {
            initPrimaryPersonalFactor_ = true;
        }
        if (input->isActionParameter(ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR)) {
            owner_.setUsePf(true);
        }
    }
    if (input->isActionParameter(ObjParam::VOMP_PRIMARY_RECOVERY)) {
        action_ = ObjParam::VOMP_PRIMARY_RECOVERY;
    }
    if (input->isActionParameter(ObjParam::VOMP_SECONDARY_RECOVERY)) {
        action_ = ObjParam::VOMP_SECONDARY_RECOVERY;
    }
    if (!initPrimaryPersonalFactor_ && input->isActionParameter(ObjParam::VOMP_USE_PRIMARY_PERSONAL_FACTOR)) {
        usePrimaryPersonalFactor_ = true;
    }
    if (!initSecondaryPersonalFactor_ && input->isActionParameter(ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR)) {
        useSecondaryPersonalFactor_ = true;
    }
    engine.setWaitingControl(wait);
    const bool serverMap = anyPresent(*input, {ObjParam::VOMP_PRIMARY_REPLICA, ObjParam::VOMP_SECONDARY_REPLICA});
    return secondaryCycles(core, url, index, env, status, serverMap);
}

void VornCoreLocalLinkSide::withdrawIdentity(VornCoreRunPort& core, std::int32_t index) {
    if (identityWithdrawn_) {
        return;
    }
    identityWithdrawn_ = true;
    VornCoreEnginePort& engine = engineOf(core);
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    core.getIO().deleteDisplaySP(idRecord.getSpid(), index);
    if (lf.isNewRf()) {
        idRecord.deleteTmpIdRecord(lf);
    } else {
        idRecord.deleteTmpIdRecordOnly(lf);
    }
    // Nor the replica factor's record that only this identity gave a server.
    lf.recallReplicaFactor();
    // Nor what the server set up with it (its workspace, services, proofing).
    bool dropped = false;
    bool lastOfServer = false;
    {
        VornCoreStoreEnv& store = core.getStore();
        std::lock_guard lock(store.getStoreLock());
        auto& controls = store.getBrowserControl();
        const auto ofServer = [&](const std::shared_ptr<BrowserControlSet>& control) {
            return control && VornCoreMath::isSpidEqual(control->getBcSpid(), idRecord.getSpid());
        };
        // By value: a store that read its file again holds equal copies of what it had.
        const auto heldBefore = [&](const BrowserControlSet& control) {
            return std::any_of(controlsBefore_.begin(), controlsBefore_.end(),
                               [&](const auto& before) { return before && *before == control; });
        };
        const auto kept = std::remove_if(controls.begin(), controls.end(), [&](const auto& control) {
            return ofServer(control) && !heldBefore(*control);
        });
        dropped = kept != controls.end();
        controls.erase(kept, controls.end());
        lastOfServer = std::none_of(controls.begin(), controls.end(), ofServer);
    }
    if (dropped) {
        core.getIO().browserControlsWithdrawn(idRecord.getSpid(), lastOfServer, index);
    }
}

bool VornCoreLocalLinkSide::secondaryClose(VornCoreRunPort& core, const std::string& url, VornReturnCode code,
                                                VornReturnCode signal) {
    VornCoreEnginePort& engine = engineOf(core);
    engine.setStatusVorn(code);
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    output.addStatusParameter(ObjParam::VOMP_R_STATUS, code);
    output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK_END);
    core.secondaryVuxWaitServiceCall(url);
    showEnd(engine);
    // The wait step's answer set the run's status: the failure is set again,
    // so the run never reports a refused proof as a success.
    engine.setStatusVorn(code);
    engine.setFinalGuiSignals(signal);
    return true;
}

bool VornCoreLocalLinkSide::secondaryCycles(VornCoreRunPort& core, const std::string& url, std::int32_t index,
                                                 const VornCoreEnv& env, VornReturnCode status, bool serverMap) {
    VornCoreEnginePort& engine = engineOf(core);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    VornCoreIOEnv& flow = env.getIO();
    const std::int32_t peer = core.getSecondaryOutVersion();
    auto input = inputOf(engine);
    if (!hasParameters(*input)) {
        return secondaryEnd(core, url, index, status);
    }
    if (anyPresent(*input, {ObjParam::VOMP_PRIMARY_REPLICA, ObjParam::VOMP_PRIMARY_VERIFICATION, ObjParam::VOMP_PRIMARY_RECOVERY})) {
        flow.startDisplayActivity(core.getGuiControl());
        flow.displayUidWait();
        if (!prepareConfirmationShown_) {
            flow.confirmReplica(Msg::PREPARE_CONFIRMATION, confirmationIcon_, index, std::nullopt);
            prepareConfirmationShown_ = true;
        }
        if (input->isActionParameter(ObjParam::VOMP_PRIMARY_REPLICA)) {
            engine.setReplicaRfSync(true);
        }
        const bool sendSecret = input->isActionParameter(ObjParam::VOMP_PRIMARY_REPLICA);
        state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
        bool loop = true;
        bool withSecret = sendSecret;
        while (loop) {
            linkPause(engine, false);
            auto cycle = std::make_shared<VornCoreActionRecord>();
            cycle->setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
            cycle->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
            if (withSecret) {
                lf.doBackwardVornSharedSecretSync(*cycle, *this, idRecord.getSpid());
            }
            engine.addActionOutputRecord(cycle);
            if (serverMap) {
                serverMap = false;
                owner_.writeVuxMap(idRecord, engine);
            }
            core.secondaryVuxWaitServiceCall(url);
            input = inputOf(engine);
            status = hasParameters(*input) ? input->getExtObjectStatus(ObjParam::VOMP_R_STATUS) : RetCode(RetCode::VORN_RC_UNKNOWN);
            withSecret = input->isActionParameter(ObjParam::VOMP_PRIMARY_REPLICA);
            automaticDirection(engine);
            bool broken = false;
            RetCode breakStatus{RetCode::VORN_RC_UNKNOWN};
            for (const auto& record : engine.getAllActionInputRecords()) {
                if (record && record->isActionParameter(ObjParam::VOMP_BREAK_REPLICA)) {
                    broken = true;
                    if (record->isActionParameter(ObjParam::VOMP_R_STATUS)) {
                        breakStatus = record->getExtObjectStatus(ObjParam::VOMP_R_STATUS);
                    }
                }
            }
            if (broken && breakStatus == RetCode::VORN_RC_UNKNOWN && status != RetCode::VORN_RC_ERR) {
                // A break that names no code ends nothing by itself: the round
                // calls no step and the next answer decides.
            } else if (broken || status == RetCode::VORN_RC_ERR) {
                // A break with its code, or an error, ends the rounds as a
                // failure and withdraws what the link delivered.
                recallSecReplica(core, replicaLfIds_.value_or(std::vector<std::string>{}));
                loop = false;
                state_ = ObjStatus::OIS_FINISHED;
                if (broken) {
                    status = isOneOf(breakStatus, {RetCode::VORN_RC_OK, RetCode::VORN_RC_AU, RetCode::VORN_RC_COR,
                                                   RetCode::VORN_RC_FLS, RetCode::VORN_RC_RLI})
                                 ? RetCode(RetCode::VORN_RC_BLR)
                                 : breakStatus;
                    engine.setStatusVorn(status);
                }
            } else if (state_ == ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION) {
                loop = secondaryAsPrimarySyncRound(core, status, url, env);
            } else if (state_ == ObjStatus::OIS_WAIT_FOR_REPLICA_FACTOR_ACK) {
                loop = secondaryAsPrimaryAckRound(core, status);
            } else {
                unsupported();
            }
            if (peer >= 6) {
                owner_.syncVornMaps(engine);
            }
        }
        // However the rounds ended, nothing waits for the other side's code any more.
        showOtherCodeWait(engine, false);
        if (isOneOf(engine.getStatusVorn(), {RetCode::VORN_RC_BLR, RetCode::VORN_RC_URM, RetCode::VORN_RC_LLF, RetCode::VORN_RC_ULF,
                                              RetCode::VORN_RC_NAU, RetCode::VORN_RC_KO, RetCode::VORN_RC_GRR, RetCode::VORN_RC_DGR,
                                              RetCode::VORN_RC_RHE, RetCode::VUX_RC_MCT})) {
            status = engine.getStatusVorn();
        }
    }
    input = inputOf(engine);
    if (anyPresent(*input, {ObjParam::VOMP_SECONDARY_REPLICA, ObjParam::VOMP_SECONDARY_VERIFICATION, ObjParam::VOMP_SECONDARY_RECOVERY})) {
        const bool skipDirectInit =
            (peer >= 10 && lf.isHomeVuxReplica()) ||
            (peer >= 6 && action_ == ObjParam::VOMP_SECONDARY_REPLICA &&
             lf.isMyHomeVux(VornCoreChars::toUtf8(idRecord.getSpid())));
        if (!skipDirectInit && core.wasDirectInit()) {
            showEnd(engine);
            idRecord.deleteIdRecord(lf);
            engine.setStatusVorn(RetCode::VORN_RC_EOP);
            VornCoreActionRecord& output = engine.getActionOutputRecord();
            output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
            output.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_EOP);
            output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK_END);
            core.secondaryVuxWaitServiceCall(url);
            automaticDirection(engine);
            const RetCode answer = readPeerStatus(engine, RetCode::VORN_RC_UNKNOWN);
            const RetCode final = answer == RetCode::VORN_RC_OK ? RetCode(RetCode::VORN_RC_OK) : RetCode(RetCode::VORN_RC_ERR);
            engine.setStatusVorn(final);
            showEnd(engine);
            engine.setFinalGuiSignals(final);
            return true;
        }
        if (serverMap) {
            serverMap = false;
            owner_.writeVuxMap(idRecord, engine);
        }
        flow.startDisplayActivity(core.getGuiControl());
        flow.displayUidWait();
        if (input->isActionParameter(ObjParam::VOMP_SECONDARY_REPLICA)) {
            engine.setReplicaRfSync(true);
        }
        state_ = ObjStatus::OIS_DO_MEETING_ROOM_COMFIRMATION;
        bool loop = true;
        do {
            loop = secondaryConfirmRoom(core, url, env);
        } while (loop && state_ == ObjStatus::OIS_DO_MEETING_ROOM_COMFIRMATION);
        if (!loop) {
            status = engine.getStatusVorn();
        }
        while (loop) {
            // This side sent its objects without a code of its own: the other
            // side verifies the user's code now, entered there.
            showOtherCodeWait(engine,
                              state_ == ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT && otherEntersCode(engine));
            linkPause(engine, true);
            core.secondaryVuxWaitServiceCall(url);
            automaticDirection(engine);
            engine.getActionOutputRecord().setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
            engine.doUpdateAllObjects(idRecord, this, false, true);
            if (peer >= 6) {
                owner_.syncVornMaps(engine);
            }
            if (state_ == ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT) {
                loop = secondaryAwaitSyncResult(core);
                status = engine.getStatusVorn();
            } else if (state_ == ObjStatus::OIS_DO_FINISH) {
                secondaryLocalLinkEnd(core);
                loop = false;
                status = engine.getStatusVorn();
            } else {
                unsupported();
            }
        }
        showOtherCodeWait(engine, false);
    }
    return secondaryEnd(core, url, index, status);
}

bool VornCoreLocalLinkSide::secondaryEnd(VornCoreRunPort& core, const std::string& url, std::int32_t index,
                                              VornReturnCode status) {
    VornCoreEnginePort& engine = engineOf(core);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (isOneOf(status, {RetCode::VORN_RC_OK, RetCode::VORN_RC_AU, RetCode::VORN_RC_COR, RetCode::VORN_RC_FLS, RetCode::VORN_RC_RLI})) {
        engine.setReplicaRfSync(true);
        lf.doPreparedSyncLf(engine);
        showEnd(engine);
        owner_.setReplicaHomeVux(secondaryIdentity(engine), engine);
        engine.setStatusVorn(RetCode::VORN_RC_OK);
        replicaEnd(engine.getSecSpid(), engine);
        takeSecSpid(engine);
        engine.setStatusVorn(RetCode::VORN_RC_OK);
        engine.setFinalGuiSignals(RetCode::VORN_RC_OK);
        linkStatus_ = status;
        return true;
    }
    engine.setStatusVorn(status);
    if (core.wasDirectInit()) {
        // What the failed link delivered to the identity made for it goes
        // before the link's end drops the rest.
        recallSecReplica(core, replicaLfIds_.value_or(std::vector<std::string>{}));
    }
    replicaEnd(engine.getSecSpid(), engine);
    const auto wait = engine.getWaitingControl();
    const std::int32_t delay = wait ? wait->getDelay() : 0;
    if (delay >= 1) {
        sleepWoken(engine, std::min<std::int64_t>(delay, Rules::getLinkPauseCapMillis()));
    }
    core.secondaryVuxWaitServiceCall(url);
    if (core.wasDirectInit()) {
        // The identity the server made for this installation in place of the
        // link's first step was for the replica only: a failed link does not
        // leave it behind, as a failure of the link's first answer does not.
        withdrawIdentity(core, index);
    }
    showEnd(engine);
    takeSecSpid(engine);
    engine.setStatusVorn(status);
    engine.setFinalGuiSignals(status);
    linkStatus_ = status;
    return true;
}

}  // namespace vorn
