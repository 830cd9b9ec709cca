// VornCoreLocalLinkSide: the local-factor verification across the link, on either side.
#include "objects/link/VornCoreLocalLinkSide.h"

#include <algorithm>

#include "core/records/VornCoreWaitControlRecord.h"
#include "objects/link/VornCoreLocalLinkSideInternal.h"

namespace vorn {

using namespace local_link_detail;

namespace {

bool isVerificationLink(ObjParam action) {
    return isOneOf(action, {ObjParam::VOMP_PRIMARY_VERIFICATION, ObjParam::VOMP_SECONDARY_VERIFICATION, ObjParam::VOMP_PRIMARY_RECOVERY,
                            ObjParam::VOMP_SECONDARY_RECOVERY});
}

void markMgmt(VornCoreEnginePort& engine) {
    engine.getActionOutputRecord().setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
}

void addBreak(VornCoreEnginePort& engine) { engine.getActionOutputRecord().addActionParameter(ObjParam::VOMP_BREAK_REPLICA); }

// A factor this side verified for the link and that failed: its end says the code was wrong.
void tellWrongFactor(VornCoreEnginePort& engine, RetCode outcome) {
    if (Rules::otherSideEnd(RetCode::VORN_RC_BLR, outcome) == VornCoreMessageCode::WRONG_PERSONAL_CODE) {
        runEngine(engine).setFailureMessage(VornCoreMessageCode::WRONG_PERSONAL_CODE);
    }
}

}  // namespace

// ---------------------------------------------------------------- verification across the link

void VornCoreLocalLinkSide::confirmLinkAndVerifyLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                        bool direct) {
    if (!io(engine).confirmReplica(Msg::CONFIRM_REPLICA, confirmationIcon_, engine.getIndex(), std::nullopt)) {
        report(engine, RetCode::VORN_RC_NAU);
        if (direct) {
            setWaiting(engine, true);
        }
        return;
    }
    state_ = ObjStatus::OIS_MEETING_ROOM_COMFIRMED;
    markMgmt(engine);
    RetCode outcome{RetCode::VORN_RC_UNKNOWN};
    const bool replica = isReplicaLink(action_);
    if (replica) {
        replicaInitMgmtObject(idRecord, engine);
        outcome = engine.getLocalFactorMain().beginReplicaLfVerification(idRecord, engine, true, action_);
    } else if (isVerificationLink(action_)) {
        if ((usePrimaryPersonalFactor_ && direct) || (useSecondaryPersonalFactor_ && !direct)) {
            if (findMgmt(idRecord, ObjMethod::VOM_VERIFY_LF) != NOT_CREATED) {
                const RetCode factor = engine.getLocalFactorMain().verifyLocalFactor(idRecord, engine,
                                                                                 ObjParam::VOMP_USE_PERSONAL_FACTOR, false,
                                                                                 false);
                owner_.setUsePf(true);
                outcome = RetCode::VORN_RC_DLV;
                if (factor != RetCode::VORN_RC_UNKNOWN) {
                    outcome = factor;
                    addLfStatus(engine, factor);
                }
            }
        } else {
            outcome = RetCode::VORN_RC_OK;
        }
    }
    const auto waitIfDirect = [&] {
        if (direct) {
            setWaiting(engine, true);
        }
    };
    switch (outcome) {
        case RetCode::VORN_RC_DLV:
            engine.setStatusVorn(RetCode::VORN_RC_DLV);
            addStatus(engine, RetCode::VORN_RC_DLV);
            waitIfDirect();
            state_ = ObjStatus::OIS_VERIFY_LOCAL_FACTOR;
            return;
        case RetCode::VORN_RC_LLF:
            addStatus(engine, replica ? RetCode(RetCode::VORN_RC_BLR) : RetCode(RetCode::VORN_RC_LLF));
            addLfStatus(engine, RetCode::VORN_RC_LLF);
            tellWrongFactor(engine, outcome);
            return;
        case RetCode::VORN_RC_ULF:
            addStatus(engine, RetCode::VORN_RC_AU);
            waitIfDirect();
            engine.doSynchronizeAllObjects(idRecord, this);
            state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
            return;
        case RetCode::VORN_RC_NAU:
            if (isVerificationLink(action_)) {
                addStatus(engine, RetCode::VORN_RC_NAU);
                engine.setStatusVorn(RetCode::VORN_RC_OK);
            } else {
                engine.setStatusVorn(RetCode::VORN_RC_NAU);
                report(engine, RetCode::VORN_RC_NAU);
                waitIfDirect();
            }
            return;
        case RetCode::VORN_RC_KO:
            addStatus(engine, replica ? RetCode(RetCode::VORN_RC_BLR) : RetCode(RetCode::VORN_RC_KO));
            addLfStatus(engine, RetCode::VORN_RC_KO);
            engine.setStatusVorn(RetCode::VORN_RC_BLR);
            tellWrongFactor(engine, outcome);
            state_ = ObjStatus::OIS_DO_FINISH;
            return;
        case RetCode::VORN_RC_DSV:
            addStatus(engine, replica ? RetCode(RetCode::VORN_RC_DSV) : RetCode(RetCode::VORN_RC_KO));
            addLfStatus(engine, RetCode::VORN_RC_DSV);
            return;
        case RetCode::VORN_RC_RLI:
            addStatus(engine, RetCode::VORN_RC_RLI);
            engine.doSynchronizeAllObjects(idRecord, this);
            return;
        case RetCode::VORN_RC_ALF:
            if (engine.getVornCore().getOutVersion() >= 8) {
                unsupported();
            }
            markMgmt(engine);
            if (direct) {
                addStatus(engine, RetCode::VORN_RC_DLV);
                setWaiting(engine, true);
            } else {
                addStatus(engine, RetCode::VORN_RC_ALF);
                engine.setStatusVorn(RetCode::VORN_RC_OK);
            }
            return;
        case RetCode::VORN_RC_FLS:
            addStatus(engine, replica ? RetCode(RetCode::VORN_RC_FLS) : RetCode(RetCode::VORN_RC_KO));
            addLfStatus(engine, RetCode::VORN_RC_FLS);
            return;
        case RetCode::VORN_RC_OK:
            markLfSyncConfirmed(engine, direct);
            addStatus(engine, RetCode::VORN_RC_COR);
            waitIfDirect();
            if (replica) {
                engine.doSynchronizeAllObjects(idRecord, this);
            }
            state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
            return;
        default:
            unsupported();
    }
}

void VornCoreLocalLinkSide::finishReplicaLfVerification(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                        bool direct) {
    markMgmt(engine);
    const RetCode outcome = engine.getLocalFactorMain().readReplicaLfVerdicts(idRecord, engine, action_);
    if (outcome == RetCode::VORN_RC_OK) {
        markLfSyncConfirmed(engine, direct);
        addStatus(engine, RetCode::VORN_RC_COR);
        addLfStatus(engine, RetCode::VORN_RC_OK);
        if (direct) {
            setWaiting(engine, true);
        }
        if (isReplicaLink(action_)) {
            engine.doSynchronizeAllObjects(idRecord, this);
        }
        state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
        return;
    }
    if (outcome == RetCode::VORN_RC_ALF) {
        if (engine.getVornCore().getOutVersion() >= 8) {
            unsupported();
        }
        addStatus(engine, RetCode::VORN_RC_BLR);
        engine.setStatusVorn(RetCode::VORN_RC_ALF);
    } else {
        addStatus(engine, RetCode::VORN_RC_BLR);
        addLfStatus(engine, outcome);
        engine.setStatusVorn(RetCode::VORN_RC_BLR);
        tellWrongFactor(engine, outcome);
    }
    if (direct) {
        setWaiting(engine, true);
    }
}

std::vector<std::string> VornCoreLocalLinkSide::getReplicaLfList(VornCoreEnginePort& engine) const {
    std::vector<std::string> ids;
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (record && record->getAction() == ObjMethod::EOM_SYNCHRONIZE_XOBJECT && record->isActionParameter(ObjParam::VOMP_VERIFY_LF_ID)) {
            ids.push_back(record->getStringActionParameter(ObjParam::VOMP_VERIFY_LF_ID).value_or(std::string()));
        }
    }
    return ids;
}

void VornCoreLocalLinkSide::replicaInitMgmtObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const bool created = findMgmt(idRecord, ObjMethod::VOM_INIT) == NOT_CREATED;
    const std::int32_t index = findOrCreate(idRecord, ObjMethod::VOM_INIT);
    const auto input = inputOf(engine);
    if (input->isClearEmpty()) {
        if (created) {
            unsupported();
        }
        return;
    }
    auto profile = profileAt(&idRecord, index);
    takeLockSettings(*input, profile.get());
    takeAlgorithmSettings(*input, profile.get());
}

void VornCoreLocalLinkSide::refreshOffLineSupport(VornCoreIdRecord& idRecord) {
    std::shared_ptr<VornCoreExtObjectProfile> source;
    if (const auto& saved = idRecord.getRollBackExtProf()) {
        for (const auto& profile : *saved) {
            if (profile && profile->getExtObjectType() == ObjType::EOP_TYPE_0_VORN_MGMT) {
                source = profile;
            }
        }
    }
    if (!source) {
        unsupported();
    }
    const auto target = profileAt(&idRecord, findOrCreate(idRecord, ObjMethod::VOM_INIT));
    if (!target) {
        unsupported();
    }
    target->setOffLineOTPdigitsNumber(source->getOffLineOTPdigitsNumber());
    target->setOffLineOTPtruncationOffset(source->getOffLineOTPtruncationOffset());
    target->setOffLineOTPtimeStepLength(source->getOffLineOTPtimeStepLength());
    target->setOffLineOTPaddChecksum(source->isOffLineOTPaddChecksum());
    target->setOffLineChallengeOtpEnabled(source->isOffLineChallengeOtpEnabled());
    target->setOffLineGuiOtpEnabled(source->isOffLineGuiOtpEnabled());
    target->setOffLineReferenceHmacAlgorithmName(source->getOffLineReferenceHmacAlgorithmName());
    target->setOffLineReferenceCodingName(source->getOffLineReferenceCodingName());
    target->setOffLineOTPcharNumber(source->getOffLineOTPcharNumber());
    target->setOffLineHardwareCheckOTPdigitsNumber(source->getOffLineHardwareCheckOTPdigitsNumber());
    target->setOffLineHardwareCheckOTPtruncationOffset(source->getOffLineHardwareCheckOTPtruncationOffset());
    target->setOffLineHardwareCheckOTPaddChecksum(source->isOffLineHardwareCheckOTPaddChecksum());
    target->setOffLineHardwareCheckOTPcharNumber(source->getOffLineHardwareCheckOTPcharNumber());
    target->setOffLineLocalEncryptionAlgorithm(source->getOffLineLocalEncryptionAlgorithm());
    target->setOffLineLocalEncryptionKeyLength(source->getOffLineLocalEncryptionKeyLength());
    target->setOffLineTransactionTemplate(source->getOffLineTransactionTemplate());
}

// ---------------------------------------------------------------- verification across the link, secondary side

std::vector<std::string> VornCoreLocalLinkSide::getSecReplicaLfList(VornCoreRunPort& secondaryCore) const {
    std::vector<std::string> ids;
    for (const auto& record : engineOf(secondaryCore).getAllActionInputRecords()) {
        if (record && record->getAction() == ObjMethod::EOM_SYNCHRONIZE_XOBJECT &&
            record->isActionParameter(ObjParam::VOMP_VERIFY_LF_ID)) {
            const std::string id = record->getStringActionParameter(ObjParam::VOMP_VERIFY_LF_ID).value_or(std::string());
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
                ids.push_back(id);
            }
        }
    }
    return ids;
}

VornReturnCode VornCoreLocalLinkSide::takeObjectsAndVerifyLf(VornCoreIdRecord& idRecord,
                                                                    VornCoreEnginePort& engine, bool direct,
                                                                    const std::optional<std::string>& vuxUrl,
                                                                    const std::vector<std::string>& lfIds) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreRunPort& run = engine.getVornCore();
    VornCoreMgmtObject& syncFlagOwner = direct ? owner_ : managementOf(engine);
    // The closing; `answer` reads the server's status with or without a presence test.
    const auto closing = [&](bool presenceTest) -> RetCode {
        if (direct) {
            setWaiting(engine, true);
            return engine.getStatusVorn();
        }
        linkAction(engine);
        lf.setRfAckBuffer(engine);
        run.secondaryVuxWaitServiceCall(vuxUrl.value_or(std::string()));
        const auto input = inputOf(engine);
        if (presenceTest) {
            return statusOf(*input);
        }
        return hasParameters(*input) ? input->getExtObjectStatus(ObjParam::VOMP_R_STATUS) : RetCode(RetCode::VORN_RC_UNKNOWN);
    };
    run.getIO().confirmReplica(Msg::FINISH_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
    state_ = ObjStatus::OIS_MEETING_ROOM_COMFIRMED;
    const bool replica = isReplicaLink(action_);
    if (replica) {
        idRecord.deleteAllExtObjectRecords(engine);
        refreshOffLineSupport(idRecord);
        engine.getActionOutputRecord().setAction(ObjMethod::VOM_DUMMY);
        engine.doUpdateAllObjects(idRecord, this, false, true);
        state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        if (output.isActionParameter(ObjParam::VOMP_SYNC_LF_STATUS)) {
            const RetCode sync = output.getExtObjectStatus(ObjParam::VOMP_SYNC_LF_STATUS);
            const auto broken = [&](RetCode code, std::optional<RetCode> lfStatus, RetCode directStatus) {
                idRecord.rollBackAllExtObjectRecords();
                addBreak(engine);
                addStatus(engine, code);
                if (lfStatus) {
                    addLfStatus(engine, *lfStatus);
                }
                if (direct) {
                    engine.setStatusVorn(directStatus);
                }
            };
            switch (sync) {
                case RetCode::VORN_RC_URM:
                case RetCode::VORN_RC_ULF:
                case RetCode::VORN_RC_NLF:
                    broken(RetCode::VORN_RC_URM, sync, RetCode::VORN_RC_URM);
                    break;
                case RetCode::VORN_RC_LLF:
                    broken(RetCode::VORN_RC_LLF, sync, RetCode::VORN_RC_LLF);
                    break;
                case RetCode::VORN_RC_NAU:
                    broken(RetCode::VORN_RC_NAU, sync, RetCode::VORN_RC_NAU);
                    break;
                case RetCode::VORN_RC_GRR:
                case RetCode::VORN_RC_DGR:
                case RetCode::VORN_RC_RHE:
                    broken(sync, std::nullopt, sync);
                    break;
                case RetCode::VORN_RC_KO:
                    broken(RetCode::VORN_RC_BLR, sync, RetCode::VORN_RC_BLR);
                    break;
                case RetCode::VORN_RC_BLS:
                    backwardLfSync_ = true;
                    syncFlagOwner.resetLfSyncIsConfirmed();
                    idRecord.rollBackMgmtExtObjectRecords();
                    break;
                case RetCode::VORN_RC_OK:
                    addStatus(engine, RetCode::VORN_RC_OK);
                    addLfStatus(engine, RetCode::VORN_RC_OK);
                    if (direct) {
                        engine.setStatusVorn(RetCode::VORN_RC_OK);
                    }
                    break;
                case RetCode::VORN_RC_SLS:
                    break;
                default:
                    unsupported();
            }
            if (!backwardLfSync_ && sync != RetCode::VORN_RC_SLS) {
                if (direct) {
                    return closing(false);
                }
                closing(false);
                engine.setStatusVorn(sync);
                syncOutcome_ = sync;
                return RetCode::VORN_RC_KO;
            }
        }
    }
    if (syncFlagOwner.isLfSyncConfirmed()) {
        addStatus(engine, RetCode::VORN_RC_COR);
        sendReplicaFactorRecords(idRecord, engine);
        if (direct) {
            engine.setStatusVorn(RetCode::VORN_RC_COR);
        }
        return closing(false);
    }
    const RetCode held = lf.getPrimaryBioLfVerification();
    if (held == RetCode::VORN_RC_UNKNOWN) {
        RetCode outcome{RetCode::VORN_RC_UNKNOWN};
        if (replica) {
            replicaInitMgmtObject(idRecord, engine);
            outcome = lf.beginReplicaLfVerification(idRecord, engine, false, action_);
        } else if (isVerificationLink(action_)) {
            if (useSecondaryPersonalFactor_ && !direct) {
                if (findMgmt(idRecord, ObjMethod::VOM_VERIFY_LF) != NOT_CREATED) {
                    const RetCode r = lf.verifyLocalFactor(idRecord, engine, ObjParam::VOMP_USE_PERSONAL_FACTOR, false, false);
                    outcome = RetCode::VORN_RC_DLV;
                    if (r != RetCode::VORN_RC_UNKNOWN) {
                        outcome = r;
                        addLfStatus(engine, r);
                    }
                }
            } else if (initSecondaryPersonalFactor_ && !direct) {
                const std::int32_t objectIndex = findMgmt(idRecord, ObjMethod::VOM_VERIFY_LF);
                if (objectIndex != NOT_CREATED) {
                    const VornLocalFactorIndex factor =
                        lf.createLocalFactor(idRecord, engine, objectIndex, ObjParam::VOMP_USE_PERSONAL_FACTOR,
                                             AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, action_);
                    outcome = factor.getStatus() == RetCode::VORN_RC_OK ? RetCode(RetCode::VORN_RC_DLV) : factor.getStatus();
                }
            } else {
                outcome = RetCode::VORN_RC_OK;
            }
        }
        const auto status = [&](RetCode code) {
            addStatus(engine, code);
            if (direct) {
                engine.setStatusVorn(code);
            }
        };
        switch (outcome) {
            case RetCode::VORN_RC_DLV:
            case RetCode::VORN_RC_LLF:
            case RetCode::VORN_RC_NAU:
            case RetCode::VORN_RC_NLF:
                status(outcome);
                break;
            case RetCode::VORN_RC_ULF:
            case RetCode::VORN_RC_ULT:
                recallReplica(engine, lfIds);
                addBreak(engine);
                status(RetCode::VORN_RC_ULF);
                break;
            case RetCode::VORN_RC_KO:
                addStatus(engine, replica ? RetCode(RetCode::VORN_RC_BLR) : RetCode(RetCode::VORN_RC_KO));
                addLfStatus(engine, RetCode::VORN_RC_KO);
                engine.setStatusVorn(RetCode::VORN_RC_BLR);
                state_ = ObjStatus::OIS_DO_FINISH;
                break;
            case RetCode::VORN_RC_DSV:
                linkAction(engine);
                addStatus(engine, RetCode::VORN_RC_DSV);
                if (direct) {
                    setWaiting(engine, true);
                    if (const auto wait = engine.getWaitingControl()) {
                        wait->setPersonalObjectMethod(ObjMethod::VOM_VORN_LOCAL_LINK);
                    }
                    engine.setStatusVorn(RetCode::VORN_RC_DSV);
                }
                break;
            case RetCode::VORN_RC_RLI:
                addStatus(engine, RetCode::VORN_RC_RLI);
                addLfStatus(engine, RetCode::VORN_RC_OK);
                break;
            case RetCode::VORN_RC_ALF:
                if (run.getOutVersion() >= 8 || run.getSecondaryOutVersion() >= 8) {
                    unsupported();
                }
                status(RetCode::VORN_RC_ALF);
                break;
            case RetCode::VORN_RC_OK:
                status(RetCode::VORN_RC_COR);
                break;
            default:
                unsupported();
        }
        if (backwardLfSync_ && outcome == RetCode::VORN_RC_OK) {
            doBackwardLfSynchronization(idRecord, engine);
        }
        if (outcome == RetCode::VORN_RC_OK) {
            sendReplicaFactorRecords(idRecord, engine);
        }
        return closing(false);
    }
    RetCode code{RetCode::VORN_RC_BLR};
    if (held == RetCode::VORN_RC_ULF || held == RetCode::VORN_RC_NAU) {
        code = held;
    } else if (held == RetCode::VORN_RC_OK) {
        code = RetCode::VORN_RC_COR;
    }
    if (held != RetCode::VORN_RC_OK) {
        recallReplica(engine, lfIds);
        addBreak(engine);
    }
    addStatus(engine, code);
    if (direct) {
        engine.setStatusVorn(code);
    }
    if (backwardLfSync_) {
        doBackwardLfSynchronization(idRecord, engine);
    }
    return closing(true);
}

VornReturnCode VornCoreLocalLinkSide::finishReceivedReplicaLf(VornCoreIdRecord& idRecord,
                                                                    VornCoreEnginePort& engine, bool direct,
                                                                    const std::optional<std::string>& vuxUrl,
                                                                    const std::vector<std::string>& lfIds) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const RetCode r = lf.readReplicaLfVerdicts(idRecord, engine, action_);
    if (r == RetCode::VORN_RC_OK) {
        addStatus(engine, RetCode::VORN_RC_COR);
        if (direct) {
            engine.setStatusVorn(RetCode::VORN_RC_COR);
        }
        if (backwardLfSync_ || (!lf.isLfSync() && isReplicaLink(action_))) {
            doBackwardLfSynchronization(idRecord, engine);
        }
    } else {
        recallReplica(engine, lfIds);
        addBreak(engine);
        tellWrongFactor(engine, r);
        const RetCode code = r == RetCode::VORN_RC_ULF ? RetCode(RetCode::VORN_RC_ULF) : RetCode(RetCode::VORN_RC_BLR);
        addStatus(engine, code);
        if (direct) {
            engine.setStatusVorn(code);
        }
    }
    if (direct) {
        setWaiting(engine, true);
        return engine.getStatusVorn();
    }
    linkAction(engine);
    lf.addFromRfAckBuffer(engine);
    engine.getVornCore().secondaryVuxWaitServiceCall(vuxUrl.value_or(std::string()));
    return statusOf(*inputOf(engine));
}

}  // namespace vorn
