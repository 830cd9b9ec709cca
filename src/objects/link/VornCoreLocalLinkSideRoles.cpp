// VornCoreLocalLinkSide: the secondary run's rounds in the secondary-side and the primary-side role.
#include "objects/link/VornCoreLocalLinkSide.h"

#include <exception>
#include <limits>

#include "core/convertors/VornCoreDecimal.h"
#include "crypto/VornCryptoServices.h"
#include "objects/link/VornCoreLocalLinkSideInternal.h"

namespace vorn {

using namespace local_link_detail;

namespace {

// A status answer in the output record: status, link action, object type.
void answerStatus(VornCoreEnginePort& engine, RetCode code) {
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.addStatusParameter(ObjParam::VOMP_R_STATUS, code);
    output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
    output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
}

}  // namespace

// ---------------------------------------------------------------- asking the user while the room goes on

bool VornCoreLocalLinkSide::lookAtTheRoom(VornCoreRunPort& secondaryCore, const std::string& vuxUrl) {
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    const auto gathered = runEngine(engine).getAllActionOutputRecords();
    const auto received = engine.getAllActionInputRecords();
    const RetCode status = engine.getStatusVorn();
    // The look goes alone: a wait of the link that tells the room nothing new.
    engine.cleanOutputActionRecord();
    auto look = std::make_shared<VornCoreActionRecord>();
    look->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    look->setAction(ObjMethod::VOM_VORN_LOCAL_LINK_WAIT);
    engine.addActionOutputRecord(look);
    secondaryCore.secondaryVuxWaitServiceCall(vuxUrl);
    const auto input = inputOf(engine);
    const RetCode peer = readPeerStatus(engine, RetCode::VORN_RC_UNKNOWN);
    engine.cleanOutputActionRecord();
    if (input->isActionParameter(ObjParam::VOMP_BREAK_REPLICA) ||
        isOneOf(peer, {RetCode::VORN_RC_NAU, RetCode::VORN_RC_BLR, RetCode::VORN_RC_KO, RetCode::VORN_RC_LLF,
                       RetCode::VORN_RC_ULF, RetCode::VORN_RC_ERR, RetCode::VUX_RC_MET, RetCode::VUX_RC_MCT,
                       RetCode::VORN_RC_URM, RetCode::VORN_RC_DGR, RetCode::VORN_RC_GRR, RetCode::VORN_RC_RHE,
                       RetCode::VORN_RC_EOP})) {
        return true;
    }
    for (const auto& record : gathered) {
        engine.addActionOutputRecord(record);
    }
    engine.setActionInputRecord(received.empty() ? std::make_shared<VornCoreActionRecord>() : received.front());
    for (std::size_t i = 1; i < received.size(); ++i) {
        engine.addActionInputRecord(received[i]);
    }
    engine.setStatusVorn(status);
    return false;
}

bool VornCoreLocalLinkSide::askWatchingTheRoom(VornCoreRunPort& secondaryCore, const std::string& vuxUrl,
                                               const std::function<void()>& ask) {
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    VornCoreIOEnv& screens = io(engine);
    otherEnded_ = false;
    std::exception_ptr failed;
    if (const std::int64_t every = linkPauseMillis(engine, false); every > 0) {
        // The screens call it on this thread, while what asks waits.
        screens.watchLinkWait(
            [&]() -> bool {
                if (!otherEnded_ && !failed) {
                    try {
                        otherEnded_ = lookAtTheRoom(secondaryCore, vuxUrl);
                    } catch (...) {
                        // The round that follows would fail alike: it does, once the asking has ended.
                        failed = std::current_exception();
                    }
                }
                return otherEnded_ || static_cast<bool>(failed);
            },
            every);
    }
    struct Unwatch {
        VornCoreIOEnv& screens;
        ~Unwatch() { screens.watchLinkWait(nullptr, 0); }
    } unwatch{screens};
    ask();
    if (failed) {
        std::rethrow_exception(failed);
    }
    if (otherEnded_) {
        // What the user answered after the other side ended the link is
        // never sent: the look's answer is the round's.
        engine.cleanOutputActionRecord();
        hearOtherSide(engine);
    }
    return otherEnded_;
}

// ---------------------------------------------------------------- the secondary-side role

bool VornCoreLocalLinkSide::secondaryLocalLinkSharedSecret(VornCoreRunPort& secondaryCore) {
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const RetCode peer = readPeerStatus(engine, RetCode::VORN_RC_UNKNOWN);
    if (!isOneOf(peer, {RetCode::VORN_RC_UNKNOWN, RetCode::VORN_RC_OK, RetCode::VUX_RC_MRR, RetCode::VORN_RC_KO})) {
        engine.setStatusVorn(peer);
        return false;
    }
    if (!engine.getAllActionInputRecords().empty()) {
        lf.verifyVornVersion(engine.getAllActionInputRecords());
    }
    for (std::size_t i = 0; i < engine.getAllActionInputRecords().size(); ++i) {
        const auto record = engine.getAllActionInputRecords()[i];
        if (!record) {
            continue;
        }
        if (record->isActionParameter(ObjParam::VO_PAR_VORN_NO_SECRET)) {
            if (lf.isCurrentVornSharedSecretEmpty()) {
                lf.initVornEncryption();
            }
            lf.setReplicaSharedSecretSync(true);
        }
        if (record->isActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY)) {
            const Exposed secret(lf.doVornPrimaryDecryption(record->getByteActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY),
                                                             *this));
            const std::optional<std::string> idText =
                record->getStringActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID);
            std::int64_t id = std::numeric_limits<std::int64_t>::min();
            if (idText) {
                try {
                    id = VornCoreDecimal::parseLong(*idText);
                } catch (const std::exception&) {
                    unsupported();
                }
            }
            if (lf.isCurrentVornSharedSecretEmpty()) {
                lf.setCurrentVornSharedSecret(secret.get());
                lf.setCurrentVornSharedSecretId(id);
            } else {
                const Exposed current(lf.getCurrentVornSharedSecret());
                const bool same = secret.get() && current.get() &&
                                  VornCryptoServices::isMacEqual(*secret.get(), *current.get());
                if (!same || id != lf.getCurrentVornSharedSecretId()) {
                    VornCoreActionRecord& output = engine.getActionOutputRecord();
                    output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
                    output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK_END);
                    output.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_URM);
                    setWaiting(engine, true);
                    engine.setStatusVorn(RetCode::VORN_RC_URM);
                    state_ = ObjStatus::OIS_DO_FINISH;
                    return false;
                }
            }
        }
    }
    return true;
}

bool VornCoreLocalLinkSide::secondaryConfirmRoom(VornCoreRunPort& secondaryCore, const std::string& vuxUrl,
                                                        const VornCoreEnv& env) {
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    RetCode peer{RetCode::VORN_RC_UNKNOWN};
    const auto done = [&] {
        return isOneOf(peer, {RetCode::VUX_RC_MRR, RetCode::VORN_RC_NAU, RetCode::VORN_RC_ALF, RetCode::VORN_RC_LLF, RetCode::VORN_RC_DGR,
                              RetCode::VORN_RC_URM, RetCode::VORN_RC_RHE});
    };
    do {
        linkPause(engine, false);
        if (!secondaryLocalLinkSharedSecret(secondaryCore)) {
            return false;
        }
        auto poll = std::make_shared<VornCoreActionRecord>();
        poll->setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
        poll->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        poll->addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VUX_RC_MRC);
        engine.addActionOutputRecord(poll);
        secondaryCore.secondaryVuxWaitServiceCall(vuxUrl);
        automaticDirection(engine);
        const auto input = inputOf(engine);
        peer = hasParameters(*input) ? input->getExtObjectStatus(ObjParam::VOMP_R_STATUS) : RetCode(RetCode::VORN_RC_UNKNOWN);
        if (input->isActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON)) {
            confirmationIcon_ = input->getByteActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON);
        }
    } while (!done());
    if (isOneOf(peer, {RetCode::VORN_RC_NAU, RetCode::VORN_RC_ALF, RetCode::VORN_RC_LLF})) {
        engine.setStatusVorn(RetCode::VORN_RC_ERR);
        engine.setFinalGuiSignals(RetCode::VORN_RC_ERR);
        return false;
    }
    if (isOneOf(peer, {RetCode::VORN_RC_DGR, RetCode::VORN_RC_URM})) {
        engine.setStatusVorn(peer);
        engine.setFinalGuiSignals(peer);
        return false;
    }
    if (!confirmationIcon_) {
        return true;
    }
    engine.setActionInputRecord(std::make_shared<VornCoreActionRecord>());
    peer = RetCode::VORN_RC_UNKNOWN;
    // While the question and the keyboard ask, the other side's end reaches
    // them: the link then ends as a round would have told it.
    const bool otherEnded = askWatchingTheRoom(secondaryCore, vuxUrl, [&] { confirmLinkAndVerifyLf(idRecord, engine, false); });
    const auto finishHere = [&] {
        showEnd(engine);
        takeSecSpid(engine);
    };
    if (otherEnded) {
        // The other side's end, as its break: no answer of this side follows it.
        peer = readPeerStatus(engine, RetCode::VORN_RC_BLR);
        if (!isOneOf(peer, {RetCode::VORN_RC_BLR, RetCode::VORN_RC_LLF, RetCode::VORN_RC_NAU, RetCode::VORN_RC_KO})) {
            peer = RetCode::VORN_RC_BLR;
        }
    } else if (state_ == ObjStatus::OIS_VERIFY_LOCAL_FACTOR) {
        linkAction(engine);
        secondaryCore.secondaryVuxWaitServiceCall(vuxUrl);
        automaticDirection(engine);
        if ((action_ == ObjParam::VOMP_SECONDARY_VERIFICATION && useSecondaryPersonalFactor_) ||
            action_ == ObjParam::VOMP_SECONDARY_RECOVERY) {
            owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
            finishHere();
            engine.setStatusVorn(RetCode::VORN_RC_OK);
            engine.setFinalGuiSignals(RetCode::VORN_RC_OK);
            sendReplicaFactorRecords(idRecord, engine);
            return false;
        }
        finishReplicaLfVerification(idRecord, engine, false);
        state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
    }
    if (!otherEnded) {
        engine.getActionOutputRecord().setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
        sendReplicaFactorRecords(idRecord, engine);
        peer = readPeerStatus(engine, peer);
        if (peer == RetCode::VORN_RC_AU) {
            return true;
        }
        secondaryCore.secondaryVuxWaitServiceCall(vuxUrl);
        automaticDirection(engine);
        peer = readPeerStatus(engine, peer);
    }
    switch (peer) {
        case RetCode::VORN_RC_BLR:
        case RetCode::VORN_RC_LLF:
        case RetCode::VORN_RC_NAU:
        case RetCode::VORN_RC_KO:
            engine.setStatusVorn(peer);
            break;
        case RetCode::VORN_RC_COR:
        case RetCode::VORN_RC_OK:
            answerStatus(engine, RetCode::VORN_RC_WFC);
            state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
            return true;
        case RetCode::VORN_RC_ALF:
            engine.setStatusVorn(RetCode::VORN_RC_OK);
            break;
        default:
            unsupported();
    }
    finishHere();
    engine.setFinalGuiSignals(peer);
    (void)env;
    return false;
}

bool VornCoreLocalLinkSide::secondaryAwaitSyncResult(VornCoreRunPort& secondaryCore) {
    require(ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT);
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const RetCode peer = readPeerStatus(engine, RetCode::VORN_RC_UNKNOWN);
    switch (peer) {
        case RetCode::VORN_RC_BLR:
            engine.setStatusVorn(RetCode::VORN_RC_KO);
            return false;
        case RetCode::VORN_RC_URM:
        case RetCode::VORN_RC_LLF:
        case RetCode::VORN_RC_ULF:
        case RetCode::VORN_RC_NAU:
        case RetCode::VORN_RC_GRR:
        case RetCode::VORN_RC_DGR:
        case RetCode::VORN_RC_RHE:
        case RetCode::VUX_RC_MET:
        case RetCode::VUX_RC_MCT:
            engine.setStatusVorn(peer);
            return false;
        case RetCode::VORN_RC_AU:
        case RetCode::VORN_RC_WFC:
        case RetCode::VORN_RC_UNKNOWN:
            answerStatus(engine, RetCode::VORN_RC_WFC);
            engine.setStatusVorn(RetCode::VORN_RC_WFC);
            return true;
        case RetCode::VORN_RC_COR:
            engine.setStatusVorn(RetCode::VORN_RC_OK);
            lf.confirmLfVerificationSuccess();
            if (!rfAckDone_ && lf.checkRfAck(engine)) {
                rfAckDone_ = true;
                answerStatus(engine, RetCode::VORN_RC_OK);
            }
            if (!rfSyncDone_ && lf.checkRfSync(engine)) {
                rfSyncDone_ = true;
            }
            if (!rfAckDone_ && isReplicaLink(action_)) {
                unsupported();
            }
            state_ = ObjStatus::OIS_DO_FINISH;
            return true;
        case RetCode::VORN_RC_DSV: {
            initPrimaryPersonalFactor_ = true;
            VornCoreIdRecord& idRecord = secondaryIdentity(engine);
            const std::int32_t objectIndex = findMgmt(idRecord, ObjMethod::VOM_VERIFY_LF);
            if (objectIndex == NOT_CREATED) {
                return true;
            }
            const VornLocalFactorIndex factor =
                lf.createLocalFactor(idRecord, engine, objectIndex, ObjParam::VOMP_USE_PERSONAL_FACTOR,
                                     AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, action_);
            auto output = std::make_shared<VornCoreActionRecord>();
            if (factor.getStatus() == RetCode::VORN_RC_OK) {
                output->addStatusParameter(ObjParam::VO_PROF_LF_STATUS, factor.getStatus());
                engine.setActionOutputRecord(output);
                lf.prepareSyncLfData(secondaryCore.getEngine(), this);
                VornCoreActionRecord& made = engine.getActionOutputRecord();
                made.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
                made.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_FLS);
                made.setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
            } else {
                output->addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_BLR);
                output->addStatusParameter(ObjParam::VO_PROF_LF_STATUS, factor.getStatus());
                output->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
                output->setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
                engine.setActionOutputRecord(output);
                engine.setStatusVorn(RetCode::VORN_RC_BLR);
                state_ = ObjStatus::OIS_DO_FINISH;
            }
            return true;
        }
        case RetCode::VUX_RC_RFC:
            if (!rfAckDone_ && lf.checkRfAck(engine)) {
                rfAckDone_ = true;
                answerStatus(engine, RetCode::VORN_RC_OK);
            }
            return true;
        case RetCode::VORN_RC_OK:
            if (!rfAckDone_ && lf.checkRfAck(engine)) {
                rfAckDone_ = true;
                answerStatus(engine, RetCode::VORN_RC_OK);
                state_ = ObjStatus::OIS_DO_FINISH;
            } else {
                answerStatus(engine, RetCode::VORN_RC_WFC);
            }
            return true;
        default:
            unsupported();
    }
}

bool VornCoreLocalLinkSide::secondaryLocalLinkEnd(VornCoreRunPort& secondaryCore) {
    require(ObjStatus::OIS_DO_FINISH);
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    const auto input = inputOf(engine);
    if (input->isActionParameter(ObjParam::VOMP_R_STATUS)) {
        engine.setStatusVorn(input->getExtObjectStatus(ObjParam::VOMP_R_STATUS));
    }
    setWaiting(engine, false);
    state_ = ObjStatus::OIS_FINISHED;
    return false;
}

// ---------------------------------------------------------------- the primary-side role

bool VornCoreLocalLinkSide::secondaryAsPrimarySyncRound(VornCoreRunPort& secondaryCore, VornReturnCode status,
                                                         const std::string& vuxUrl, const VornCoreEnv& env) {
    require(ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION);
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    const std::vector<std::string> none;
    const auto recallAll = [&] { recallSecReplica(secondaryCore, replicaLfIds_.value_or(none)); };
    // A failed verification ends the link as that failure: the run's status
    // keeps it past the wait answer, so the end never reports success.
    const auto endAs = [&](RetCode failure, bool recall) {
        if (recall) {
            recallAll();
        }
        state_ = ObjStatus::OIS_FINISHED;
        engine.setStatusVorn(failure);
        return false;
    };
    // Replica-factor records: sent with the acknowledgement awaited, when there are any.
    const auto sendRecords = [&](bool whenNone) {
        if (sendReplicaFactorRecords(idRecord, engine)) {
            state_ = ObjStatus::OIS_WAIT_FOR_REPLICA_FACTOR_ACK;
            return true;
        }
        return whenNone;
    };
    // A status of its own is the other side's outcome (or this side's own
    // step): nothing is entered there any more.
    const auto told = [&] { showOtherCodeWait(engine, false); };
    switch (status) {
        case RetCode::VORN_RC_AU:
        case RetCode::VORN_RC_COR:
        case RetCode::VORN_RC_RLI: {
            told();
            replicaLfIds_ = getSecReplicaLfList(secondaryCore);
            syncOutcome_.reset();
            const RetCode r1 = takeObjectsAndVerifyLf(idRecord, engine, false, vuxUrl, *replicaLfIds_);
            switch (r1) {
                case RetCode::VORN_RC_DLV: {
                    if ((action_ == ObjParam::VOMP_PRIMARY_VERIFICATION &&
                         (useSecondaryPersonalFactor_ || initSecondaryPersonalFactor_)) ||
                        action_ == ObjParam::VOMP_PRIMARY_RECOVERY) {
                        owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
                        state_ = ObjStatus::OIS_FINISHED;
                        return false;
                    }
                    const RetCode r2 = finishReceivedReplicaLf(idRecord, engine, false, vuxUrl, *replicaLfIds_);
                    const bool result = sendRecords(false);
                    if (isOneOf(r2, {RetCode::VORN_RC_BLR, RetCode::VORN_RC_LLF, RetCode::VORN_RC_ULF})) {
                        return endAs(r2, true);
                    }
                    if (isOneOf(r2, {RetCode::VORN_RC_NAU, RetCode::VORN_RC_KO})) {
                        return endAs(r2, false);
                    }
                    return result;
                }
                case RetCode::VORN_RC_BLR:
                case RetCode::VORN_RC_LLF:
                case RetCode::VORN_RC_ULF:
                    return endAs(r1, true);
                case RetCode::VORN_RC_KO:
                    if (syncOutcome_ == std::optional<RetCode>(RetCode::VORN_RC_OK)) {
                        // The synchronisation itself answered for the verification, and
                        // "OK" went to the server: the rounds end as that success.
                        state_ = ObjStatus::OIS_FINISHED;
                        return false;
                    }
                    return endAs(r1, false);
                case RetCode::VORN_RC_NAU:
                case RetCode::VUX_RC_MCT:
                    return endAs(r1, false);
                case RetCode::VORN_RC_COR:
                case RetCode::VORN_RC_ALF:
                case RetCode::VORN_RC_OK:
                case RetCode::VORN_RC_NLF:
                    return sendRecords(false);
                case RetCode::VORN_RC_FLS:
                    state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
                    return true;
                default:
                    unsupported();
            }
        }
        case RetCode::VORN_RC_BLR:
        case RetCode::VORN_RC_URM:
        case RetCode::VORN_RC_LLF:
        case RetCode::VORN_RC_NAU:
        case RetCode::VORN_RC_GRR:
        case RetCode::VORN_RC_DGR:
        case RetCode::VORN_RC_RHE:
        case RetCode::VUX_RC_MCT:
            told();
            recallAll();
            engine.setStatusVorn(status);
            showEnd(engine);
            engine.setFinalGuiSignals(RetCode::VORN_RC_ERR);
            return false;
        case RetCode::VORN_RC_DSV:
            told();
            state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
            answerStatus(engine, RetCode::VORN_RC_DSV);
            return true;
        case RetCode::VORN_RC_FLS: {
            told();
            bool found = false;
            for (const auto& record : engine.getAllActionInputRecords()) {
                if (record && record->getObjectType() == ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
                answerStatus(engine, RetCode::VORN_RC_FLS);
                return true;
            }
            engine.doUpdateAllObjects(idRecord, this, false, true);
            state_ = ObjStatus::OIS_FINISHED;
            // With records appended their acknowledgement is awaited: another round.
            return sendRecords(false);
        }
        default:
            // Until the other side tells its outcome, it verifies: with the
            // code only there, the user is entering it on that device.
            showOtherCodeWait(engine, otherEntersCode(engine));
            if (env.getIO().confirmReplica(Msg::RECALL_LOCAL_LINK, std::nullopt, engine.getIndex(), std::nullopt)) {
                told();
                answerStatus(engine, RetCode::VORN_RC_NAU);
                secondaryCore.secondaryVuxWaitServiceCall(vuxUrl);
                // A recalled link ends as the recall, never as the round's "OK".
                engine.setStatusVorn(RetCode::VORN_RC_NAU);
                return false;
            }
            return true;
    }
}

bool VornCoreLocalLinkSide::secondaryAsPrimaryAckRound(VornCoreRunPort& secondaryCore, VornReturnCode status) {
    require(ObjStatus::OIS_WAIT_FOR_REPLICA_FACTOR_ACK);
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    switch (status) {
        case RetCode::VORN_RC_NAU:
        case RetCode::VUX_RC_MCT:
        case RetCode::VORN_RC_KO:
            state_ = ObjStatus::OIS_FINISHED;
            return false;
        case RetCode::VORN_RC_COR:
        case RetCode::VORN_RC_OK:
            if (rfAckDone_ || engine.getLocalFactorMain().checkRfAck(engine)) {
                rfAckDone_ = true;
                state_ = ObjStatus::OIS_FINISHED;
                return false;
            }
            return true;
        default:
            unsupported();
    }
}

}  // namespace vorn
