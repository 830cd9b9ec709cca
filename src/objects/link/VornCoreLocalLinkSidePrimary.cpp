// VornCoreLocalLinkSide: the primary side: the meeting room by story, the link's start and its confirmation.
#include "objects/link/VornCoreLocalLinkSide.h"

#include <limits>

#include "core/run/VornCoreInput.h"
#include "core/run/VornCoreLocalServer.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "foundation/text/Base64.h"
#include "objects/link/VornCoreLocalLinkSideInternal.h"
#include "protocol/messages/parts/LocalRequestType.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/protocol/LCParamName.h"

namespace vorn {

using namespace local_link_detail;

namespace {

// A new wait record of the link's method, from a request.
std::shared_ptr<VornCoreWaitControlRecord> newWait(const VornCoreActionRecord& input) {
    auto wait = std::make_shared<VornCoreWaitControlRecord>();
    wait->setCommand(input.getActionWaitingCommand());
    wait->setDelay(input.isActionParameter(ObjParam::VO_PAR_WAITING_DELAY) ? intOf(input, ObjParam::VO_PAR_WAITING_DELAY)
                                                                     : std::numeric_limits<std::int32_t>::min());
    wait->setWaitingRequest(true);
    wait->setPersonalObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    wait->setPersonalObjectMethod(ObjMethod::VOM_VORN_LOCAL_LINK);
    return wait;
}

}  // namespace

// ---------------------------------------------------------------- the meeting room by story

void VornCoreLocalLinkSide::takeRoomSettings(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                  std::int32_t position) {
    const auto input = inputOf(engine);
    auto profile = profileAt(&idRecord, position);
    takeLockSettings(*input, profile.get());
    takeReferenceSettings(*input, engine);
    takeAlgorithmSettings(*input, profile.get());
    takeReplicaDirection(*input, action_);
}

void VornCoreLocalLinkSide::deriveRoom(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool entering) {
    const auto input = inputOf(engine);
    const std::string hmac = requireHmac(input->getStringActionParameter(ObjParam::VO_PAR_STORY_KEYBOARD_HMAC));
    const std::string coding = requireText(input->getStringActionParameter(ObjParam::VO_PROF_SIGNATURE_CODING_NAME));
    const std::string digest = requireDigest(input->getStringActionParameter(ObjParam::VO_PROF_HASH_ALGORITHM));
    Bytes roomId;
    {
        const Exposed story(copy(linkSecret_));
        roomId = VornCoreMath::getMeetingRoomId(story.get(), hmac, coding);
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    output.addActionParameter(ObjParam::VOMP_MEETING_ROOM_ID, Base64::encode(roomId));
    engine.getLocalFactorMain().setMeetingRoomId(roomId);
    addReplicaVuxList(engine, idRecord);
    hashAlgorithm_ = digest;
    deriveDigests(engine);
    const std::int32_t outVersion = engine.getVornCore().getOutVersion();
    if (entering) {
        const Exposed valueK(copy(valueK_));
        engine.getActionOutputRecord().addActionParameter(ObjParam::VOMP_VSP_VALUE_K, valueK.get());
        const Exposed valuePK(copy(valuePK_));
        engine.prepareLocalLinkAntiAttack(&idRecord, valuePK.get(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK,
                                          outVersion);
        engine.prepareLocalLinkAntiAttackReference(&idRecord, valuePK.get(),
                                                   AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, outVersion);
    } else {
        const Exposed valueK(copy(valueK_));
        engine.prepareLocalLinkAntiAttack(&idRecord, valueK.get(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K,
                                          outVersion);
        engine.prepareLocalLinkAntiAttackReference(&idRecord, valueK.get(),
                                                   AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, outVersion);
    }
}

void VornCoreLocalLinkSide::createStoryRoom(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    state_ = ObjStatus::OIS_INIT;
    const std::int32_t position = findOrCreate(idRecord, ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY);
    const auto input = inputOf(engine);
    if (hasParameters(*input) && input->isActionParameter(ObjParam::VOMP_R_STATUS) &&
        input->getExtObjectStatus(ObjParam::VOMP_R_STATUS) != RetCode::VORN_RC_OK) {
        unsupported();
    }
    action_ = ObjParam::VOMP_PRIMARY_REPLICA;
    if (hasParameters(*input)) {
        takeRoomSettings(idRecord, engine, position);
    }
    io(engine).setRecallConfirmReplica(false);
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, position),
                                                 engine.getAllActionInputRecords(), this);
    auto wait = newWait(*input);
    const OptChars spid = engine.getSpid();
    try {
        if (isReplicaImpossible(spid, engine)) {
            engine.setStatusVorn(RetCode::VORN_RC_GRR);
            return;
        }
        if (isBlockingLocalReplica(spid, engine)) {
            engine.setStatusVorn(RetCode::VORN_RC_LRD);
            return;
        }
    } catch (const Exception& error) {
        if (!isSecondaryCommunicationError(error)) {
            throw;
        }
        engine.setStatusVorn(RetCode::VORN_RC_SCE);
        return;
    }
    storyRoom(idRecord, engine, *input, std::move(wait), false);
}

void VornCoreLocalLinkSide::enterStoryRoom(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    state_ = ObjStatus::OIS_INIT;
    const std::int32_t position = findOrCreate(idRecord, ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY);
    const auto input = inputOf(engine);
    action_ = ObjParam::VOMP_SECONDARY_REPLICA;
    secondaryVorn_ = true;
    if (hasParameters(*input)) {
        takeRoomSettings(idRecord, engine, position);
    }
    io(engine).setRecallConfirmReplica(false);
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, position),
                                                 engine.getAllActionInputRecords(), this);
    storyRoom(idRecord, engine, *input, newWait(*input), true);
}

void VornCoreLocalLinkSide::storyRoom(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                      const VornCoreActionRecord& input, std::shared_ptr<VornCoreWaitControlRecord> wait,
                                      bool entering) {
    wait->setDisplayRequest(true);
    engine.setWaitingControl(wait);
    const auto keyboard = input.getStoryKeyboard();
    if (!keyboard) {
        unsupported();
    }
    const std::int32_t width = intOf(input, ObjParam::VO_PAR_STORY_KEYBOARD_SIZE_X);
    const std::int32_t height = intOf(input, ObjParam::VO_PAR_STORY_KEYBOARD_SIZE_Y);
    OptBytes story = entering ? io(engine).getFamiliarizationStory(width, height, keyboard)
                              : io(engine).createFamiliarizationStory(width, height, keyboard);
    if (!story) {
        // A cancelled story ends the waiting and the room's message, as the replica checks do.
        wait->setWaitingRequest(false);
        wait->setDisplayRequest(false);
        engine.setStatusVorn(RetCode::VORN_RC_NAU);
        return;
    }
    linkSecret_ = secure(std::move(story));
    deriveRoom(idRecord, engine, entering);
    engine.setAokPostponedExtObject(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT),
                                    entering ? ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY
                                             : ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY);
}

void VornCoreLocalLinkSide::takeCreateRoomAnswer(VornCoreEnginePort& engine) {
    require(ObjStatus::OIS_INIT);
    const auto input = inputOf(engine);
    if (input->isActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON);
    }
    state_ = ObjStatus::OIS_WAIT_FOR_SECONDARY_VORN_START;
}

void VornCoreLocalLinkSide::takeEnterRoomAnswer(VornCoreEnginePort& engine) {
    require(ObjStatus::OIS_INIT);
    automaticDirection(engine);
    const auto input = inputOf(engine);
    if (input->isActionParameter(ObjParam::VOMP_R_STATUS)) {
        const RetCode status = input->getExtObjectStatus(ObjParam::VOMP_R_STATUS);
        if (status != RetCode::VORN_RC_OK) {
            setWaiting(engine, false);
            engine.setStatusVorn(status);
            state_ = ObjStatus::OIS_FINISHED;
            io(engine).finishLocalCommunication();
            return;
        }
    }
    takeReplicaDirection(*input, action_);
    if (input->isActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON);
    }
    if (input->isActionParameter(ObjParam::VOMP_SECONDARY_REPLICA)) {
        engine.getLocalFactorMain().doBackwardVornSharedSecretSync(engine.getActionOutputRecord(), *this,
                                                                   engine.getSpid());
    }
    state_ = input->isActionParameter(ObjParam::VOMP_PRIMARY_REPLICA) ? ObjStatus::OIS_CONFIRM_MEETING_ROOM
                                                                : ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
}

// ---------------------------------------------------------------- the primary start

Bytes VornCoreLocalLinkSide::newSecretAndRoom(VornCoreEnginePort& engine) {
    if (!Rules::isAcceptedLocalKeySize(localKeySize_)) {
        unsupported();
    }
    const std::string name = requireHmac(nameAlgorithm_);
    const std::string coding = requireText(signatureCodingName_);
    VornCoreSecurityProfile profile;
    profile.setRandomStringLength(localKeySize_);
    Bytes fresh = VornCoreMath::getNewRs(profile);
    if (fresh.size() != static_cast<std::size_t>(localKeySize_)) {
        SecureBytes::wipe(fresh);
        unsupported();
    }
    linkSecret_ = SecureBytes(std::move(fresh));
    deriveDigests(engine);
    const Exposed secret(copy(linkSecret_));
    return VornCoreMath::getMeetingRoomId(secret.get(), name, coding);
}

void VornCoreLocalLinkSide::openPrimaryLink(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                   bool movedLink) {
    state_ = ObjStatus::OIS_INIT;
    const std::int32_t position = findOrCreate(idRecord, ObjMethod::VOM_VORN_LOCAL_LINK);
    const auto input = inputOf(engine);
    VornCoreRunPort& run = engine.getVornCore();
    if (hasParameters(*input) && input->isActionParameter(ObjParam::VOMP_R_STATUS)) {
        if (run.getOutVersion() < Rules::START_STATUS_FROM_VERSION &&
            run.getSecondaryOutVersion() <= Rules::START_STATUS_SECONDARY_ABOVE_VERSION) {
            unsupported();
        }
        const RetCode status = input->getExtObjectStatus(ObjParam::VOMP_R_STATUS);
        if (!isOneOf(status, {RetCode::VORN_RC_IDP, RetCode::VORN_RC_REP, RetCode::VORN_RC_URM, RetCode::VORN_RC_UTR, RetCode::VORN_RC_PIR,
                              RetCode::VORN_RC_GRR, RetCode::VORN_RC_DGR, RetCode::VORN_RC_RHE, RetCode::VORN_RC_REV})) {
            unsupported();
        }
    }
    if (hasParameters(*input)) {
        const auto active = engine.getActIdRecord();
        takeLockSettings(*input, profileAt(active.get(), position).get());
        takeReferenceSettings(*input, engine);
        takeAlgorithmSettings(*input, profileAt(&idRecord, position).get());
        for (const ObjParam::Id direction :
             {ObjParam::VOMP_PRIMARY_REPLICA, ObjParam::VOMP_SECONDARY_REPLICA, ObjParam::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA,
              ObjParam::VOMP_HOME_IMPLICIT_SECONDARY_REPLICA, ObjParam::VOMP_PRIMARY_RECOVERY, ObjParam::VOMP_SECONDARY_RECOVERY,
              ObjParam::VOMP_PRIMARY_VERIFICATION, ObjParam::VOMP_SECONDARY_VERIFICATION}) {
            if (input->isActionParameter(direction)) {
                action_ = direction;
            }
        }
        if (input->isActionParameter(ObjParam::VOMP_USE_PERSONAL_FACTOR)) {
            engine.getLocalFactorMain().setForcedReplicaLf(true);
        }
    }
    const OptChars spid = engine.getSpid();
    try {
        if (isReplicaImpossible(spid, engine)) {
            engine.setStatusVorn(RetCode::VORN_RC_GRR);
            return;
        }
        if (isBlockingLocalReplica(spid, engine)) {
            engine.setStatusVorn(RetCode::VORN_RC_LRD);
            return;
        }
    } catch (const Exception& error) {
        if (!isSecondaryCommunicationError(error)) {
            throw;
        }
        engine.setStatusVorn(RetCode::VORN_RC_SCE);
        return;
    }
    connection_ = 0;
    if (hasParameters(*input) && input->isActionParameter(ObjParam::VOMP_CONNECTION)) {
        const auto text = input->getStringActionParameter(ObjParam::VOMP_CONNECTION);
        if (text && AsciiCase::equalsIgnoreCase(*text, Rules::USB_CONNECTION)) {
            connection_ = 1;
        }
    }
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, position),
                                                 engine.getAllActionInputRecords(), this);
    engine.setWaitingControl(newWait(*input));
    hashAlgorithm_ = input->getStringActionParameter(ObjParam::VO_PROF_HASH_ALGORITHM);
    // The settings are checked before a secret is made or anything is sent.
    requireDigest(hashAlgorithm_);
    if (!movedLink) {
        localKeySize_ = input->isActionParameter(ObjParam::VO_PROF_LOCAL_KEY_SIZE) ? intOf(*input, ObjParam::VO_PROF_LOCAL_KEY_SIZE)
                                                                            : std::numeric_limits<std::int32_t>::min();
        if (!Rules::isAcceptedLocalKeySize(localKeySize_)) {
            unsupported();
        }
    }
    nameAlgorithm_ = requireHmac(input->getStringActionParameter(ObjParam::VO_PROF_NAME_ALGORITHM));
    signatureCodingName_ = requireText(input->getStringActionParameter(ObjParam::VO_PROF_SIGNATURE_CODING_NAME));
    Bytes roomId;
    if (movedLink) {
        if (!linkSecret_) {
            unsupported();
        }
        deriveDigests(engine);
        const Exposed secret(copy(linkSecret_));
        roomId = VornCoreMath::getMeetingRoomId(secret.get(), *nameAlgorithm_, *signatureCodingName_);
    } else {
        roomId = newSecretAndRoom(engine);
    }
    {
        const Exposed valueK(copy(valueK_));
        engine.prepareLocalLinkAntiAttack(&idRecord, valueK.get(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K,
                                          run.getOutVersion());
        engine.prepareLocalLinkAntiAttackReference(&idRecord, valueK.get(),
                                                   AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, run.getOutVersion());
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    output.addActionParameter(ObjParam::VOMP_MEETING_ROOM_ID, Base64::encode(roomId));
    engine.getLocalFactorMain().setMeetingRoomId(roomId);
    addReplicaVuxList(engine, idRecord);
    if (action_ == ObjParam::VOMP_SECONDARY_REPLICA) {
        engine.getLocalFactorMain().doBackwardVornSharedSecretSync(engine.getActionOutputRecord(), *this, spid);
    }
    engine.setAokPostponedExtObject(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT), ObjMethod::VOM_VORN_LOCAL_LINK);
}

void VornCoreLocalLinkSide::handSecretToSecondary(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                   bool movedLink) {
    require(ObjStatus::OIS_INIT);
    const auto input = inputOf(engine);
    const RetCode status = hasParameters(*input) ? statusOf(*input) : RetCode(RetCode::VORN_RC_UNKNOWN);
    VornCoreRunPort& run = engine.getVornCore();
    if (status == RetCode::VUX_RC_DMR) {
        const Bytes roomId = newSecretAndRoom(engine);
        engine.removeLocalLinkAntiAttackReference(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, run.getOutVersion());
        {
            const Exposed valueK(copy(valueK_));
            engine.prepareLocalLinkAntiAttack(&idRecord, valueK.get(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K,
                                              run.getOutVersion());
            engine.prepareLocalLinkAntiAttackReference(&idRecord, valueK.get(),
                                                       AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K,
                                                       run.getOutVersion());
        }
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        output.addActionParameter(ObjParam::VOMP_MEETING_ROOM_ID, Base64::encode(roomId));
        output.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VUX_RC_DMR);
        engine.getLocalFactorMain().setMeetingRoomId(roomId);
        addReplicaVuxList(engine, idRecord);
        return;
    }
    if (status != RetCode::VORN_RC_UNKNOWN && status != RetCode::VORN_RC_OK) {
        engine.setStatusVorn(status);
        return;
    }
    const auto localRequest = [&]() {
        const Exposed secret(copy(linkSecret_));
        return VornCoreValueConvertor::ref.doR5LocalParameter(LCParamName::LC_LOCAL_LINK_SECRET,
                                                             secret.get() ? std::optional<std::string>(Base64::encode(*secret.get()))
                                                                          : std::nullopt);
    };
    if (connection_ == 0) {
        VornCoreInput code;
        code.setVersion(VornCoreValueConvertor::ref.doR5R2InterfaceVersion());
        code.setLocalIndex(std::string(VornCoreLocalServer::LOCAL_LINK_INDEX));
        code.setVuxUrl(run.getVuxUrl());
        if (const auto parameter = localRequest()) {
            code.addLocalParameters(*parameter);
        }
        io(engine).setRecallConfirmReplica(false);
        if (!movedLink) {
            io(engine).startLocalCommunication(code);
        }
        state_ = ObjStatus::OIS_WAIT_FOR_SECONDARY_VORN_START;
    } else if (connection_ == 1) {
        if (run.isVORN2Ready()) {
            io(engine).setRecallConfirmReplica(false);
            LocalRequestType request;
            request.setVersion(VornCoreValueConvertor::ref.doR5R2InterfaceVersion());
            request.setLocalIndex(std::string(VornCoreLocalServer::LOCAL_LINK_INDEX));
            request.setVuxUrl(run.getVuxUrl());
            if (const auto parameter = localRequest()) {
                request.addLocalParameters(std::make_shared<LocalParameterType>(*parameter));
            }
            run.doRequestVORN2Async(request);
            state_ = ObjStatus::OIS_WAIT_FOR_SECONDARY_VORN_START;
        } else {
            // No local connection to a second installation here.
            setWaiting(engine, true);
            engine.setStatusVorn(RetCode::VORN_RC_SPE);
        }
    }
}

// ---------------------------------------------------------------- the later steps

void VornCoreLocalLinkSide::settleLinkDirection(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(ObjStatus::OIS_CONFIRM_MEETING_ROOM);
    const auto input = engine.getActionInputRecord();
    if (!input || input->isClearEmpty()) {
        setWaiting(engine, true);
        engine.setStatusVorn(RetCode::VORN_RC_OK);
        return;
    }
    if (input->isActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON);
    }
    const auto has = [&](ObjParam::Id name) { return input->isActionParameter(name); };
    // A failed factor operation: reported with OIS_DO_FINISH, the run goes on to the end step.
    const auto failWith = [&](RetCode code) {
        report(engine, code);
        addLfStatus(engine, code);
        setWaiting(engine, true);
        engine.setStatusVorn(RetCode::VORN_RC_OK);
        state_ = ObjStatus::OIS_DO_FINISH;
    };
    const auto verifyPersonalFactor = [&]() -> std::optional<RetCode> {
        const std::int32_t index = findMgmt(idRecord, ObjMethod::VOM_VERIFY_LF);
        if (index == NOT_CREATED) {
            return std::nullopt;
        }
        const RetCode result = engine.getLocalFactorMain().verifyLocalFactor(idRecord, engine, ObjParam::VOMP_USE_PERSONAL_FACTOR,
                                                                         false, false);
        if (result != RetCode::VORN_RC_UNKNOWN && result != RetCode::VORN_RC_OK) {
            return result;
        }
        return std::nullopt;
    };
    if (has(ObjParam::VOMP_SECONDARY_REPLICA)) {
        action_ = ObjParam::VOMP_SECONDARY_REPLICA;
        io(engine).startDisplayActivity(engine.getVornCore().getGuiControl());
        io(engine).displayUidWait();
        if (!confirmationIcon_) {
            if (has(ObjParam::VOMP_R_STATUS) && input->getExtObjectStatus(ObjParam::VOMP_R_STATUS) == RetCode::VORN_RC_RHM) {
                redirect(engine);
            }
            return;
        }
        showPreparation(engine, false);
    }
    if (has(ObjParam::VOMP_PRIMARY_REPLICA)) {
        action_ = ObjParam::VOMP_PRIMARY_REPLICA;
        state_ = ObjStatus::OIS_DO_MEETING_ROOM_COMFIRMATION;
    }
    if (has(ObjParam::VOMP_SECONDARY_VERIFICATION)) {
        action_ = ObjParam::VOMP_SECONDARY_VERIFICATION;
    }
    if (action_ == ObjParam::VOMP_SECONDARY_VERIFICATION) {
        if (has(ObjParam::VOMP_USE_PRIMARY_PERSONAL_FACTOR)) {
            usePrimaryPersonalFactor_ = true;
            owner_.setUsePf(true);
            if (const auto failed = verifyPersonalFactor()) {
                return failWith(*failed);
            }
        }
        if (has(ObjParam::VOMP_INIT_PRIMARY_PERSONAL_FACTOR)) {
            initPrimaryPersonalFactor_ = true;
            owner_.setUsePf(true);
            const std::int32_t index = findMgmt(idRecord, ObjMethod::VOM_VERIFY_LF);
            if (index != NOT_CREATED) {
                const auto created = engine.getLocalFactorMain().createLocalFactor(
                    idRecord, engine, index, ObjParam::VOMP_USE_PERSONAL_FACTOR,
                    AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, action_);
                if (created.getStatus() != RetCode::VORN_RC_OK) {
                    report(engine, created.getStatus());
                    setWaiting(engine, true);
                    engine.setStatusVorn(RetCode::VORN_RC_OK);
                    state_ = ObjStatus::OIS_DO_FINISH;
                    return;
                }
            }
        }
        if (has(ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR)) {
            useSecondaryPersonalFactor_ = true;
        }
        if (!confirmationIcon_) {
            setWaiting(engine, true);
            engine.setStatusVorn(RetCode::VORN_RC_OK);
            return;
        }
        showPreparation(engine, true);
    }
    if (has(ObjParam::VOMP_PRIMARY_VERIFICATION)) {
        action_ = ObjParam::VOMP_PRIMARY_VERIFICATION;
    }
    if (action_ == ObjParam::VOMP_PRIMARY_VERIFICATION) {
        state_ = ObjStatus::OIS_DO_MEETING_ROOM_COMFIRMATION;
        if (has(ObjParam::VOMP_USE_PRIMARY_PERSONAL_FACTOR)) {
            usePrimaryPersonalFactor_ = true;
            owner_.setUsePf(true);
        }
        if (has(ObjParam::VOMP_INIT_SECONDARY_PERSONAL_FACTOR)) {
            initSecondaryPersonalFactor_ = true;
        }
    }
    if (has(ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR)) {
        useSecondaryPersonalFactor_ = true;
    }
    if (has(ObjParam::VOMP_PRIMARY_RECOVERY)) {
        action_ = ObjParam::VOMP_PRIMARY_RECOVERY;
        usePrimaryPersonalFactor_ = true;
        state_ = ObjStatus::OIS_DO_MEETING_ROOM_COMFIRMATION;
    }
    if (has(ObjParam::VOMP_SECONDARY_RECOVERY)) {
        action_ = ObjParam::VOMP_SECONDARY_RECOVERY;
        if (const auto failed = verifyPersonalFactor()) {
            return failWith(*failed);
        }
        showPreparation(engine, true);
    }
    if (has(ObjParam::VOMP_R_STATUS)) {
        const RetCode peer = statusOf(*input);
        if (isOneOf(peer, {RetCode::VUX_RC_MRR, RetCode::VORN_RC_NAU, RetCode::VORN_RC_ALF, RetCode::VORN_RC_LLF, RetCode::VORN_RC_DGR,
                           RetCode::VORN_RC_URM, RetCode::VORN_RC_RHE, RetCode::VORN_RC_DR})) {
            if (action_ == ObjParam::VOMP_PRIMARY_REPLICA) {
                state_ = ObjStatus::OIS_DO_MEETING_ROOM_COMFIRMATION;
            } else if (action_ == ObjParam::VOMP_SECONDARY_REPLICA) {
                state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
            }
        } else if (peer == RetCode::VORN_RC_RHM) {
            return redirect(engine);
        } else if (peer == RetCode::VORN_RC_NTD) {
            addStatus(engine, RetCode::VORN_RC_WFC);
        }
    }
    setWaiting(engine, true);
    engine.setStatusVorn(RetCode::VORN_RC_OK);
}

void VornCoreLocalLinkSide::primaryLocalLinkEnd(VornCoreEnginePort& engine) {
    require(ObjStatus::OIS_DO_FINISH);
    setWaiting(engine, false);
    state_ = ObjStatus::OIS_FINISHED;
}

}  // namespace vorn
