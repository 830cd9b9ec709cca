// VornCoreLocalLinkSide: the local-factor verification across the link, on either side.
#include "objects/link/VornCoreLocalLinkSide.h"

#include <algorithm>

#include "core/records/VornCoreWaitControlRecord.h"
#include "objects/link/VornCoreLocalLinkSideInternal.h"

namespace vorn {

using namespace local_link_detail;

namespace {

bool isVerificationLink(P action) {
    return isOneOf(action, {P::VOMP_PRIMARY_VERIFICATION, P::VOMP_SECONDARY_VERIFICATION, P::VOMP_PRIMARY_RECOVERY,
                            P::VOMP_SECONDARY_RECOVERY});
}

void markMgmt(VornCoreEnginePort& engine) {
    engine.getActionOutputRecord().setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
}

void addBreak(VornCoreEnginePort& engine) { engine.getActionOutputRecord().addActionParameter(P::VOMP_BREAK_REPLICA); }

}  // namespace

// ---------------------------------------------------------------- verification across the link

void VornCoreLocalLinkSide::primaryLfVerification1(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                        bool direct) {
    if (!io(engine).confirmReplica(Msg::CONFIRM_REPLICA, confirmationIcon_, engine.getIndex(), std::nullopt)) {
        report(engine, RC::VORN_RC_NAU);
        if (direct) {
            setWaiting(engine, true);
        }
        return;
    }
    state_ = S::OIS_MEETING_ROOM_COMFIRMED;
    markMgmt(engine);
    RC outcome{RC::VORN_RC_UNKNOWN};
    const bool replica = isReplicaLink(action_);
    if (replica) {
        replicaInitMgmtObject(idRecord, engine);
        outcome = engine.getLocalFactorMain().verifyReplicaLocalFactor1(idRecord, engine, true, action_);
    } else if (isVerificationLink(action_)) {
        if ((usePrimaryPersonalFactor_ && direct) || (useSecondaryPersonalFactor_ && !direct)) {
            if (findMgmt(idRecord, M::VOM_VERIFY_LF) != NOT_CREATED) {
                const RC factor = engine.getLocalFactorMain().verifyLocalFactor(idRecord, engine,
                                                                                 P::VOMP_USE_PERSONAL_FACTOR, false,
                                                                                 false);
                owner_.setUsePf(true);
                outcome = RC::VORN_RC_DLV;
                if (factor != RC::VORN_RC_UNKNOWN) {
                    outcome = factor;
                    addLfStatus(engine, factor);
                }
            }
        } else {
            outcome = RC::VORN_RC_OK;
        }
    }
    const auto waitIfDirect = [&] {
        if (direct) {
            setWaiting(engine, true);
        }
    };
    switch (outcome) {
        case RC::VORN_RC_DLV:
            engine.setStatusVorn(RC::VORN_RC_DLV);
            addStatus(engine, RC::VORN_RC_DLV);
            waitIfDirect();
            state_ = S::OIS_VERIFY_LOCAL_FACTOR;
            return;
        case RC::VORN_RC_LLF:
            addStatus(engine, replica ? RC(RC::VORN_RC_BLR) : RC(RC::VORN_RC_LLF));
            addLfStatus(engine, RC::VORN_RC_LLF);
            return;
        case RC::VORN_RC_ULF:
            addStatus(engine, RC::VORN_RC_AU);
            waitIfDirect();
            engine.doSynchronizeAllObjects(idRecord, this);
            state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
            return;
        case RC::VORN_RC_NAU:
            if (isVerificationLink(action_)) {
                addStatus(engine, RC::VORN_RC_NAU);
                engine.setStatusVorn(RC::VORN_RC_OK);
            } else {
                engine.setStatusVorn(RC::VORN_RC_NAU);
                report(engine, RC::VORN_RC_NAU);
                waitIfDirect();
            }
            return;
        case RC::VORN_RC_KO:
            addStatus(engine, replica ? RC(RC::VORN_RC_BLR) : RC(RC::VORN_RC_KO));
            addLfStatus(engine, RC::VORN_RC_KO);
            engine.setStatusVorn(RC::VORN_RC_BLR);
            state_ = S::OIS_DO_FINISH;
            return;
        case RC::VORN_RC_DSV:
            addStatus(engine, replica ? RC(RC::VORN_RC_DSV) : RC(RC::VORN_RC_KO));
            addLfStatus(engine, RC::VORN_RC_DSV);
            return;
        case RC::VORN_RC_RLI:
            addStatus(engine, RC::VORN_RC_RLI);
            engine.doSynchronizeAllObjects(idRecord, this);
            return;
        case RC::VORN_RC_ALF:
            if (engine.getVornCore().getOutVersion() >= 8) {
                unsupported();
            }
            markMgmt(engine);
            if (direct) {
                addStatus(engine, RC::VORN_RC_DLV);
                setWaiting(engine, true);
            } else {
                addStatus(engine, RC::VORN_RC_ALF);
                engine.setStatusVorn(RC::VORN_RC_OK);
            }
            return;
        case RC::VORN_RC_FLS:
            addStatus(engine, replica ? RC(RC::VORN_RC_FLS) : RC(RC::VORN_RC_KO));
            addLfStatus(engine, RC::VORN_RC_FLS);
            return;
        case RC::VORN_RC_OK:
            markLfSyncConfirmed(engine, direct);
            addStatus(engine, RC::VORN_RC_COR);
            waitIfDirect();
            if (replica) {
                engine.doSynchronizeAllObjects(idRecord, this);
            }
            state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
            return;
        default:
            unsupported();
    }
}

void VornCoreLocalLinkSide::primaryLfVerification2(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                        bool direct) {
    markMgmt(engine);
    const RC outcome = engine.getLocalFactorMain().verifyReplicaLocalFactor2(idRecord, engine, action_);
    if (outcome == RC::VORN_RC_OK) {
        markLfSyncConfirmed(engine, direct);
        addStatus(engine, RC::VORN_RC_COR);
        addLfStatus(engine, RC::VORN_RC_OK);
        if (direct) {
            setWaiting(engine, true);
        }
        if (isReplicaLink(action_)) {
            engine.doSynchronizeAllObjects(idRecord, this);
        }
        state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
        return;
    }
    if (outcome == RC::VORN_RC_ALF) {
        if (engine.getVornCore().getOutVersion() >= 8) {
            unsupported();
        }
        addStatus(engine, RC::VORN_RC_BLR);
        engine.setStatusVorn(RC::VORN_RC_ALF);
    } else {
        addStatus(engine, RC::VORN_RC_BLR);
        addLfStatus(engine, outcome);
        engine.setStatusVorn(RC::VORN_RC_BLR);
    }
    if (direct) {
        setWaiting(engine, true);
    }
}

std::vector<std::string> VornCoreLocalLinkSide::getReplicaLfList(VornCoreEnginePort& engine) const {
    std::vector<std::string> ids;
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (record && record->getAction() == M::EOM_SYNCHRONIZE_XOBJECT && record->isActionParameter(P::VOMP_VERIFY_LF_ID)) {
            ids.push_back(record->getStringActionParameter(P::VOMP_VERIFY_LF_ID).value_or(std::string()));
        }
    }
    return ids;
}

void VornCoreLocalLinkSide::replicaInitMgmtObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const bool created = findMgmt(idRecord, M::VOM_INIT) == NOT_CREATED;
    const std::int32_t index = findOrCreate(idRecord, M::VOM_INIT);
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
            if (profile && profile->getExtObjectType() == E::EOP_TYPE_0_VORN_MGMT) {
                source = profile;
            }
        }
    }
    if (!source) {
        unsupported();
    }
    const auto target = profileAt(&idRecord, findOrCreate(idRecord, M::VOM_INIT));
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
        if (record && record->getAction() == M::EOM_SYNCHRONIZE_XOBJECT &&
            record->isActionParameter(P::VOMP_VERIFY_LF_ID)) {
            const std::string id = record->getStringActionParameter(P::VOMP_VERIFY_LF_ID).value_or(std::string());
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
                ids.push_back(id);
            }
        }
    }
    return ids;
}

VornReturnCode VornCoreLocalLinkSide::secondaryLfVerification1(VornCoreIdRecord& idRecord,
                                                                    VornCoreEnginePort& engine, bool direct,
                                                                    const std::optional<std::string>& vuxUrl,
                                                                    const std::vector<std::string>& lfIds) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreRunPort& run = engine.getVornCore();
    VornCoreMgmtObject& syncFlagOwner = direct ? owner_ : managementOf(engine);
    // The closing; `answer` reads the server's status with or without a presence test.
    const auto closing = [&](bool presenceTest) -> RC {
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
        return hasParameters(*input) ? input->getExtObjectStatus(P::VOMP_R_STATUS) : RC(RC::VORN_RC_UNKNOWN);
    };
    run.getIO().confirmReplica(Msg::FINISH_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
    state_ = S::OIS_MEETING_ROOM_COMFIRMED;
    const bool replica = isReplicaLink(action_);
    if (replica) {
        idRecord.deleteAllExtObjectRecords(engine);
        refreshOffLineSupport(idRecord);
        engine.getActionOutputRecord().setAction(M::VOM_DUMMY);
        engine.doUpdateAllObjects(idRecord, this, false, true);
        state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        if (output.isActionParameter(P::VOMP_SYNC_LF_STATUS)) {
            const RC sync = output.getExtObjectStatus(P::VOMP_SYNC_LF_STATUS);
            const auto broken = [&](RC code, std::optional<RC> lfStatus, RC directStatus) {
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
                case RC::VORN_RC_URM:
                case RC::VORN_RC_ULF:
                case RC::VORN_RC_NLF:
                    broken(RC::VORN_RC_URM, sync, RC::VORN_RC_URM);
                    break;
                case RC::VORN_RC_LLF:
                    broken(RC::VORN_RC_LLF, sync, RC::VORN_RC_LLF);
                    break;
                case RC::VORN_RC_NAU:
                    broken(RC::VORN_RC_NAU, sync, RC::VORN_RC_NAU);
                    break;
                case RC::VORN_RC_GRR:
                case RC::VORN_RC_DGR:
                case RC::VORN_RC_RHE:
                    broken(sync, std::nullopt, sync);
                    break;
                case RC::VORN_RC_KO:
                    broken(RC::VORN_RC_BLR, sync, RC::VORN_RC_BLR);
                    break;
                case RC::VORN_RC_BLS:
                    backwardLfSync_ = true;
                    syncFlagOwner.resetLfSyncIsComfirmed();
                    idRecord.rollBackMgmtExtObjectRecords();
                    break;
                case RC::VORN_RC_OK:
                    addStatus(engine, RC::VORN_RC_OK);
                    addLfStatus(engine, RC::VORN_RC_OK);
                    if (direct) {
                        engine.setStatusVorn(RC::VORN_RC_OK);
                    }
                    break;
                case RC::VORN_RC_SLS:
                    break;
                default:
                    unsupported();
            }
            if (!backwardLfSync_ && sync != RC::VORN_RC_SLS) {
                if (direct) {
                    return closing(false);
                }
                closing(false);
                engine.setStatusVorn(sync);
                return RC::VORN_RC_KO;
            }
        }
    }
    if (syncFlagOwner.isLfSyncComfirmed()) {
        addStatus(engine, RC::VORN_RC_COR);
        sendReplicaFactorRecords(idRecord, engine);
        if (direct) {
            engine.setStatusVorn(RC::VORN_RC_COR);
        }
        return closing(false);
    }
    const RC held = lf.getPrimaryBioLfVerification();
    if (held == RC::VORN_RC_UNKNOWN) {
        RC outcome{RC::VORN_RC_UNKNOWN};
        if (replica) {
            replicaInitMgmtObject(idRecord, engine);
            outcome = lf.verifyReplicaLocalFactor1(idRecord, engine, false, action_);
        } else if (isVerificationLink(action_)) {
            if (useSecondaryPersonalFactor_ && !direct) {
                if (findMgmt(idRecord, M::VOM_VERIFY_LF) != NOT_CREATED) {
                    const RC r = lf.verifyLocalFactor(idRecord, engine, P::VOMP_USE_PERSONAL_FACTOR, false, false);
                    outcome = RC::VORN_RC_DLV;
                    if (r != RC::VORN_RC_UNKNOWN) {
                        outcome = r;
                        addLfStatus(engine, r);
                    }
                }
            } else if (initSecondaryPersonalFactor_ && !direct) {
                const std::int32_t objectIndex = findMgmt(idRecord, M::VOM_VERIFY_LF);
                if (objectIndex != NOT_CREATED) {
                    const VornLocalFactorIndex factor =
                        lf.createLocalFactor(idRecord, engine, objectIndex, P::VOMP_USE_PERSONAL_FACTOR,
                                             AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, action_);
                    outcome = factor.getStatus() == RC::VORN_RC_OK ? RC(RC::VORN_RC_DLV) : factor.getStatus();
                }
            } else {
                outcome = RC::VORN_RC_OK;
            }
        }
        const auto status = [&](RC code) {
            addStatus(engine, code);
            if (direct) {
                engine.setStatusVorn(code);
            }
        };
        switch (outcome) {
            case RC::VORN_RC_DLV:
            case RC::VORN_RC_LLF:
            case RC::VORN_RC_NAU:
            case RC::VORN_RC_NLF:
                status(outcome);
                break;
            case RC::VORN_RC_ULF:
            case RC::VORN_RC_ULT:
                recallReplica(engine, lfIds);
                addBreak(engine);
                status(RC::VORN_RC_ULF);
                break;
            case RC::VORN_RC_KO:
                addStatus(engine, replica ? RC(RC::VORN_RC_BLR) : RC(RC::VORN_RC_KO));
                addLfStatus(engine, RC::VORN_RC_KO);
                engine.setStatusVorn(RC::VORN_RC_BLR);
                state_ = S::OIS_DO_FINISH;
                break;
            case RC::VORN_RC_DSV:
                linkAction(engine);
                addStatus(engine, RC::VORN_RC_DSV);
                if (direct) {
                    setWaiting(engine, true);
                    if (const auto wait = engine.getWaitingControl()) {
                        wait->setPersonalObjectMethod(M::VOM_VORN_LOCAL_LINK);
                    }
                    engine.setStatusVorn(RC::VORN_RC_DSV);
                }
                break;
            case RC::VORN_RC_RLI:
                addStatus(engine, RC::VORN_RC_RLI);
                addLfStatus(engine, RC::VORN_RC_OK);
                break;
            case RC::VORN_RC_ALF:
                if (run.getOutVersion() >= 8 || run.getSecondaryOutVersion() >= 8) {
                    unsupported();
                }
                status(RC::VORN_RC_ALF);
                break;
            case RC::VORN_RC_OK:
                status(RC::VORN_RC_COR);
                break;
            default:
                unsupported();
        }
        if (backwardLfSync_ && outcome == RC::VORN_RC_OK) {
            doBacwardLfSynchronization(idRecord, engine);
        }
        if (outcome == RC::VORN_RC_OK) {
            sendReplicaFactorRecords(idRecord, engine);
        }
        return closing(false);
    }
    RC code{RC::VORN_RC_BLR};
    if (held == RC::VORN_RC_ULF || held == RC::VORN_RC_NAU) {
        code = held;
    } else if (held == RC::VORN_RC_OK) {
        code = RC::VORN_RC_COR;
    }
    if (held != RC::VORN_RC_OK) {
        recallReplica(engine, lfIds);
        addBreak(engine);
    }
    addStatus(engine, code);
    if (direct) {
        engine.setStatusVorn(code);
    }
    if (backwardLfSync_) {
        doBacwardLfSynchronization(idRecord, engine);
    }
    return closing(true);
}

VornReturnCode VornCoreLocalLinkSide::secondaryLfVerification2(VornCoreIdRecord& idRecord,
                                                                    VornCoreEnginePort& engine, bool direct,
                                                                    const std::optional<std::string>& vuxUrl,
                                                                    const std::vector<std::string>& lfIds) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const RC r = lf.verifyReplicaLocalFactor2(idRecord, engine, action_);
    if (r == RC::VORN_RC_OK) {
        addStatus(engine, RC::VORN_RC_COR);
        if (direct) {
            engine.setStatusVorn(RC::VORN_RC_COR);
        }
        if (backwardLfSync_ || (!lf.isLfSync() && isReplicaLink(action_))) {
            doBacwardLfSynchronization(idRecord, engine);
        }
    } else {
        recallReplica(engine, lfIds);
        addBreak(engine);
        const RC code = r == RC::VORN_RC_ULF ? RC(RC::VORN_RC_ULF) : RC(RC::VORN_RC_BLR);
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
