// VornCoreMgmtObject: the identity links, plain, one-time and replica, and the servers they go to.
#include "objects/management/VornCoreMgmtObject.h"

#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreMemory.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "objects/management/VornCoreMgmtObjectInternal.h"
#include "objects/VornCoreExtObjectSet.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "transport/ServerUrl.h"

namespace vorn {

using namespace object0_detail;

namespace {

VornCoreMgmtObject& managementOf(VornCoreEnginePort& engine) {
    return VornCoreExtObjectSet::of(engine.getExtObjects()).management();
}

}  // namespace

// ------------------------------------------------------------------ identity links

std::optional<VornCoreMgmtObject::Servers> VornCoreMgmtObject::getRemoteVuxList(VornCoreIdRecord& idRecord,
                                                                            VornCoreEnginePort& engine) {
    Servers result;
    const auto input = engine.getActionInputRecord();
    if (input->isClearEmpty() || !input->isActionParameter(ObjParam::VOMP_REMOTE_VUX)) {
        return result;
    }
    remoteVuxListReceived_ = true;
    const auto remote = input->getParameters(ObjParam::VOMP_REMOTE_VUX);
    std::optional<std::vector<std::shared_ptr<VornCoreActionParameter>>> replica;
    if (engine.getLocalFactorMain().isMyHomeVux(text(idRecord.getSpid()))) {
        replica = input->getParameters(ObjParam::VOMP_REPLICA_REMOTE_VUX);
    } else {
        try {
            replica = readReplicaRemoteVuxList(idRecord.getSpid(), engine, remote);
        } catch (const Exception& error) {
            if (isSecondaryCommunicationError(error)) {
                engine.setStatusVorn(RetCode::VORN_RC_SCE);
                return std::nullopt;
            }
            throw UnsupportedOperationException(std::nullopt);
        } catch (const std::exception&) {
            throw UnsupportedOperationException(std::nullopt);
        }
    }
    for (const auto& parameter : remote) {
        const OptChars spid = parameter->getCharParameterValue();
        if (engine.getCoreMemory().findRecord(spid, engine.getIndex())) {
            VornCoreVuxIdRecord entry;
            entry.setSpid(spid);
            result.push_back(std::move(entry));
        } else if (replica) {
            for (const auto& candidate : *replica) {
                if (VornCoreMath::isSpidEqual(candidate->getCharParameterValue(), spid)) {
                    VornCoreVuxIdRecord entry;
                    entry.setSpid(candidate->getCharParameterValue());
                    entry.setVuxUrl(text(candidate->getCharParameterSecondaryValue()));
                    result.push_back(std::move(entry));
                }
            }
        }
    }
    return result;
}

void VornCoreMgmtObject::checkLinkTimeLock(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                          VornObjectParameter kind, VornLocalFactorIndex& found) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornLocalFactorIndex factor = lf.getLocalFactorIndexByMethod(kind, idRecord.getSpid());
    if (!factor.isFound() && linkedIdRecord_) {
        factor = lf.getLocalFactorIndexByMethod(kind, linkedIdRecord_->getSpid());
    }
    found = factor;
    if (!factor.isFound()) {
        return;
    }
    const std::int32_t index = factor.getLocalFactorIndex();
    const OptChars linkedSpid = linkedIdRecord_ ? linkedIdRecord_->getSpid() : OptChars();
    const VornObjectParameter linkAction = localLink_->getAction();
    const bool locked = linkAction == ObjParam::VOMP_PRIMARY_VERIFICATION || linkAction == ObjParam::VOMP_SECONDARY_VERIFICATION
                            ? lf.isLfLocked(idRecord, index, false)
                            : lf.isLfLockedDual(idRecord.getSpid(), linkedSpid, index);
    if (!locked) {
        return;
    }
    const bool personal = kind == ObjParam::VOMP_USE_PERSONAL_FACTOR;
    lf.displayLfIsLocked(idRecord.getSpid(), personal ? linkedSpid : OptChars(), index);
    const AuthVectorType item = factor.getAuthVectorItem() != AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN
                                    ? factor.getAuthVectorItem()
                                    : (personal ? AuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR)
                                                : AuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR));
    lf.setLfIsLocked(idRecord, engine, item, lf.getReferenceId(index, idRecord.getSpid(), true));
    lfTimeLockActive_ = true;
}

void VornCoreMgmtObject::identityLink(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    VornObjectMethod carried(ObjMethod::VOM_UNKNOWN);
    switch (engine.getoMethod()) {
        case ObjMethod::VOM_IDENTITY_LINK:
        case ObjMethod::VOM_IDENTITY_LINK_WITH_INIT:
            carried = ObjMethod::VOM_IDENTITY_LINK;
            break;
        case ObjMethod::VOM_ONE_TIME_LINK:
        case ObjMethod::VOM_ONE_TIME_LINK_WITH_INIT:
            carried = ObjMethod::VOM_ONE_TIME_LINK;
            break;
        case ObjMethod::VOM_DELETE_IDENTITY_LINK:
            carried = ObjMethod::VOM_DELETE_IDENTITY_LINK;
            break;
        default:
            unsupported();
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreRunPort& core = engine.getVornCore();
    VornCoreMemory& memory = engine.getCoreMemory();
    const auto remote = getRemoteVuxList(idRecord, engine);
    std::string message;
    std::optional<std::string> messageData;
    lf.cleanLocalFactorBufferMultiuse();
    const auto input = engine.getActionInputRecord();
    if (input->isActionParameter(ObjParam::VOMP_USE_PERSONAL_FACTOR)) {
        usePf_ = true;
    }
    if (input->isActionParameter(ObjParam::VOMP_USE_COMFORT_FACTOR)) {
        useCf_ = true;
    }
    if (!remote || remote->empty()) {
        engine.setStatusVorn(remoteVuxListReceived_ ? RetCode::VORN_RC_USSP : RetCode::VORN_RC_NTD);
        return;
    }
    VornCoreVuxIdRecord target;
    if (input->isActionParameter(ObjParam::VOMP_VORN_MESSAGE)) {
        message = input->getStringActionParameter(ObjParam::VOMP_VORN_MESSAGE).value_or("");
        if (input->isActionParameter(ObjParam::VOMP_VORN_MESSAGE_DATA)) {
            messageData = input->getStringActionParameter(ObjParam::VOMP_VORN_MESSAGE_DATA);
        }
        if (remote->size() == 1) {
            if (!core.getIO().confirmGenericTransaction(idRecord.getSpid(), message)) {
                engine.setStatusVorn(RetCode::VORN_RC_NAU);
                return;
            }
            target = remote->front();
        } else {
            std::vector<std::string> choices;
            for (const auto& candidate : *remote) {
                choices.push_back(text(candidate.getSpid()).value_or(""));
            }
            const auto chosen = core.getIO().confirmGenericTransactionWithSelection(idRecord.getSpid(), message, choices);
            if (!chosen) {
                engine.setStatusVorn(RetCode::VORN_RC_NAU);
                return;
            }
            target.setSpid(chars(chosen));
            for (const auto& candidate : *remote) {
                if (VornCoreMath::isSpidEqual(candidate.getSpid(), target.getSpid())) {
                    target.setVuxUrl(candidate.getVuxUrl());
                }
            }
        }
        linkMessageConfirmed_ = true;
    } else if (remote->size() == 1) {
        target = remote->front();
    } else {
        engine.setStatusVorn(RetCode::VORN_RC_NTD);
        return;
    }
    linkedIdRecord_ = memory.findRecord(target.getSpid(), engine.getIndex());
    std::int32_t index = findMgmt(idRecord, ObjMethod::VOM_VERIFY_LF);
    if (index == VornCoreMath::EXT_STATIC) {
        addManagementObject(idRecord);
        index = findMgmt(idRecord, ObjMethod::VOM_INIT);
    }
    if (usePf_ || useCf_) {
        linkFactorRequested_ = true;
    }
    if (linkedIdRecord_ && linkedIdRecord_->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
        engine.setStatusVorn(RetCode::VORN_RC_USSP);
        return;
    }
    // The server to link with: the user's own identity there at its own URL,
    // or a server named in the request whose URL is an acceptable server
    // address. Anything else is not linked and nothing is sent.
    const std::optional<std::string> url = linkedIdRecord_ ? linkedIdRecord_->getVuxUrl() : target.getVuxUrl();
    if (!url || (!linkedIdRecord_ && !ServerUrl::isAcceptable(*url))) {
        engine.setStatusVorn(RetCode::VORN_RC_USSP);
        return;
    }
    VornLocalFactorIndex examined;
    if (usePf_) {
        checkLinkTimeLock(idRecord, engine, ObjParam::VOMP_USE_PERSONAL_FACTOR, examined);
    }
    if (useCf_) {
        checkLinkTimeLock(idRecord, engine, ObjParam::VOMP_USE_COMFORT_FACTOR, examined);
    }
    if (lfTimeLockActive_) {
        VornCoreActionRecord& reply = engine.getActionOutputRecord();
        reply.addStatusParameter(ObjParam::VO_PROF_LF_STATUS, RetCode::VORN_RC_LLF);
        reply.addStatusParameter(ObjParam::VOMP_R_SECONDARY_LF_STATUS, RetCode::VORN_RC_LLF);
        return;
    }
    core.doUpdateLocalFactor(shared(idRecord));
    updateLf(idRecord, engine, index);
    const ObjMethod requested = input->getAction();
    if (!input->isClearEmpty() &&
        (input->isActionParameter(ObjParam::VOMP_USE_PERSONAL_FACTOR) || input->isActionParameter(ObjParam::VOMP_USE_COMFORT_FACTOR)) &&
        (requested == ObjMethod::VOM_IDENTITY_LINK_WITH_INIT || requested == ObjMethod::VOM_ONE_TIME_LINK_WITH_INIT) &&
        (!examined.isFound() ||
         !lf.hasSpRecord(examined, idRecord.getSpid(), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR))) {
        prepareLfInit(idRecord, engine, true);
        ilinkInitLF_ = true;
    }
    auto secondary = core.newVornCore();
    VornCoreEnginePort& secondaryEngine = enginePort(*secondary);
    auto request = mgmtRequest(carried);
    request->addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, idRecord.getSpid());
    if (messageData) {
        request->addActionParameter(ObjParam::VOMP_SYNC_LINKED_ID_MESSAGE_DATA, *messageData);
    } else {
        request->addActionParameter(ObjParam::VOMP_SYNC_LINKED_ID_MESSAGE, message);
    }
    secondaryEngine.setoType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    secondaryEngine.setoMethod(carried);
    managementOf(secondaryEngine).setUseFactors(usePf_, useCf_);
    copySxSpids(engine, secondaryEngine);
    try {
        if (linkedIdRecord_) {
            exchange(*secondary, &secondary->getEngine(), *url, linkedIdRecord_->getSpid(), {request}, 0, false, true);
        } else {
            exchange(*secondary, &secondary->getEngine(), *url, target.getSpid(), {request}, 2, false, true);
        }
    } catch (const Exception& error) {
        if (!isSecondaryCommunicationError(error)) {
            throw;
        }
        engine.setStatusVorn(RetCode::VORN_RC_SCE);
        return;
    }
    engine.addSxSpid(secondaryEngine.getSecSpid());
    if (secondaryEngine.getStatusVorn() != RetCode::VORN_RC_OK) {
        engine.setStatusVorn(secondaryEngine.getStatusVorn());
        return;
    }
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    for (const auto& received : secondaryEngine.getAllActionInputRecords()) {
        if (received && received->getAction() == ObjMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP) {
            reply.setAction(ObjMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP);
            copyParameters(*received, reply,
                           {ObjParam::VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID, ObjParam::VOMP_SYNC_VORN_MAP_IL_VID,
                            ObjParam::VOMP_SYNC_USER_REFERENCE_ID, ObjParam::VOMP_SYNC_USER_ONE_TIME_ID,
                            ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE});
        }
    }
    VornCoreRunPort& kept = keep(std::move(secondary));
    engine.setSecondaryVornCore(&kept);
    if (!linkedIdRecord_) {
        linkedIdRecord_ = memory.findRecord(target.getSpid(), engine.getIndex());
        if (!linkedIdRecord_) {
            unsupported();
        }
    }
    reply.addActionParameter(ObjParam::VOMP_REMOTE_VUX, linkedIdRecord_->getSpid(), chars(linkedIdRecord_->getVuxUrl()));
    if (!usePf_ && !useCf_) {
        return;
    }
    identityLinkFactors(idRecord, engine, kept);
}

void VornCoreMgmtObject::identityLinkFactors(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                            VornCoreRunPort& secondary) {
    VornCoreEnginePort& secondaryEngine = enginePort(secondary);
    VornCoreMgmtObject& secondaryObject = managementOf(secondaryEngine);
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    if (lfTimeLockActive_ || secondaryObject.isLfTimeLockActive()) {
        secondaryLfStatus_ = secondaryObject.getSecondaryLfStatus();
        if (secondaryLfStatus_ != RetCode::VORN_RC_UNKNOWN) {
            reply.addStatusParameter(ObjParam::VOMP_R_SECONDARY_LF_STATUS, secondaryLfStatus_);
        } else {
            reply.addStatusParameter(ObjParam::VO_PROF_LF_STATUS, RetCode::VORN_RC_LLF);
        }
    } else {
        const auto target = secondaryEngine.getActSecIdRecord();
        if (!target) {
            unsupported();
        }
        finishVerifyLocalFactor(*target, secondaryEngine, &idRecord, nullptr, ObjParam::VOMP_NONE);
        secondaryLfStatus_ = secondaryObject.getSecondaryLfStatus();
        if (secondaryLfStatus_ != RetCode::VORN_RC_UNKNOWN) {
            reply.addStatusParameter(ObjParam::VOMP_R_SECONDARY_LF_STATUS, secondaryLfStatus_);
        } else {
            const auto answer = secondaryEngine.getActionInputRecord();
            if (answer->isActionParameter(ObjParam::VO_PROF_LF_STATUS)) {
                secondaryLfStatus_ = statusOf(*answer, ObjParam::VO_PROF_LF_STATUS);
                reply.addStatusParameter(ObjParam::VOMP_R_SECONDARY_LF_STATUS, secondaryLfStatus_);
            }
        }
        if (secondaryLfStatus_ == RetCode::VORN_RC_OK || secondaryLfStatus_ == RetCode::VORN_RC_ALF) {
            verifyIdentityLinkLocalFactor(engine, false);
        } else if (ilinkInitLF_) {
            ilinkInitLF_ = false;
            engine.resetAokPostponedExtObject(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT), ObjMethod::VOM_INIT);
            if (const auto wait = engine.getWaitingControl()) {
                wait->setWaitingRequest(false);
            }
            verifyIdentityLinkLocalFactor(engine, true);
        } else if (secondaryLfStatus_ == RetCode::VORN_RC_KO) {
            verifyIdentityLinkLocalFactor(engine, false);
        } else {
            verifyIdentityLinkLocalFactor(engine, true);
        }
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreLocalFactorPort& secondaryLf = secondaryEngine.getLocalFactorMain();
    lf.copyPersonalFactorSubstitutesComfortFactor(secondaryLf.isPersonalFactorSubstitutesComfortFactor());
    lf.mergeTimeLock(secondaryLf);
}

void VornCoreMgmtObject::secondaryLink(VornCoreEnginePort& engine, bool verify) {
    const auto identity = engine.getActSecIdRecord();
    if (!identity) {
        unsupported();
    }
    const std::int32_t index = findOrCreate(*identity, ObjMethod::VOM_INIT);
    updateLf(*identity, engine, index);
    if (!verify) {
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    lf.cleanLocalFactorBufferMultiuse();
    secondaryLfStatus_ = RetCode::VORN_RC_UNKNOWN;
    if (usePf_) {
        secondaryLfStatus_ = lf.verifyLocalFactor(*identity, engine, ObjParam::VOMP_USE_PERSONAL_FACTOR, true, false);
        const VornLocalFactorIndex factor = lf.getLocalFactorIndexByMethod(ObjParam::VOMP_USE_PERSONAL_FACTOR,
                                                                          identity->getSpid());
        if (factor.isFound()) {
            lf.setLocalFactorBufferMultiuse(factor.getLocalFactorIndex());
        }
        reply.addActionParameter(ObjParam::VOMP_USE_PERSONAL_FACTOR);
    }
    if (useCf_) {
        secondaryLfStatus_ = lf.verifyLocalFactor(*identity, engine, ObjParam::VOMP_USE_COMFORT_FACTOR, true, false);
        const std::int32_t marked = lf.isPersonalFactorSubstitutesComfortFactor() ? lf.getPersonalFactorIndex()
                                                                                   : lf.getComfortFactorIndex();
        if (marked != VornLocalFactorIndex::NONE) {
            lf.setLocalFactorBufferMultiuse(marked);
        }
        reply.addActionParameter(ObjParam::VOMP_USE_COMFORT_FACTOR);
    }
}

void VornCoreMgmtObject::verifyIdentityLinkLocalFactor(VornCoreEnginePort& engine, bool skip) {
    if (ilinkInitLF_) {
        return;
    }
    const auto identity = engine.getActIdRecord();
    if (!identity) {
        unsupported();
    }
    requirePosition(findMgmt(*identity, ObjMethod::VOM_VERIFY_LF), *identity);
    VornCoreRunPort* secondary = engine.getSecondaryVornCore();
    if (secondary == nullptr) {
        unsupported();
    }
    VornCoreEnginePort& secondaryEngine = enginePort(*secondary);
    const auto secondaryIdentity = secondaryEngine.getActSecIdRecord();
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    if (skip) {
        reply.addStatusParameter(ObjParam::VO_PROF_LF_STATUS, RetCode::VORN_RC_NTD);
    } else {
        RetCode status = RetCode::VORN_RC_UNKNOWN;
        if (usePf_) {
            status = lf.verifyLocalFactor(*identity, engine, ObjParam::VOMP_USE_PERSONAL_FACTOR, true, false);
        }
        if (useCf_) {
            status = lf.verifyLocalFactor(*identity, engine, ObjParam::VOMP_USE_COMFORT_FACTOR, true, false);
        }
        if (status != RetCode::VORN_RC_UNKNOWN) {
            reply.addStatusParameter(ObjParam::VO_PROF_LF_STATUS, status);
        }
        engine.setoType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        engine.setoMethod(ObjMethod::VOM_VORN_IDENTITY_LINK_END);
        engine.setAokPostponedExtObject(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT), ObjMethod::VOM_VORN_IDENTITY_LINK_END);
        if (secondaryLfStatus_ == RetCode::VORN_RC_OK && secondaryIdentity) {
            VornCoreLocalFactorPort& secondaryLf = secondaryEngine.getLocalFactorMain();
            if (usePf_) {
                secondaryLf.confirmPersonalFactorSuccess(
                    *secondaryIdentity, secondaryEngine,
                    secondaryLf.getLocalFactorIndexByMethod(ObjParam::VOMP_USE_PERSONAL_FACTOR, secondaryIdentity->getSpid()),
                    ObjParam::VOMP_NONE);
            }
            if (useCf_) {
                secondaryLf.confirmComfortFactorSuccess(*secondaryIdentity, secondaryEngine, ObjParam::VOMP_NONE);
            }
        }
    }
    const auto release = [&](VornObjectParameter kind) {
        VornLocalFactorIndex factor = lf.getLocalFactorIndexByMethod(kind, identity->getSpid());
        if (!factor.isFound() && secondaryIdentity) {
            factor = lf.getLocalFactorIndexByMethod(kind, secondaryIdentity->getSpid());
        }
        if (factor.isFound()) {
            lf.resetLocalFactorBufferMultiuse(factor.getLocalFactorIndex());
        }
        return factor.isFound();
    };
    if (usePf_) {
        release(ObjParam::VOMP_USE_PERSONAL_FACTOR);
    }
    if (useCf_ && release(ObjParam::VOMP_USE_COMFORT_FACTOR)) {
        lf.resetLocalFactorBufferMultiuse(lf.getComfortFactorIndex());
    }
}

void VornCoreMgmtObject::identityLinkEnd(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                        const KELMARresponse& response) {
    finishVerifyLocalFactor(idRecord, engine, linkedIdRecord_.get(), nullptr, ObjParam::VOMP_NONE);
    if (response.getAok()) {
        if (const auto wait = engine.getWaitingControl()) {
            wait->setWaitingRequest(false);
        }
        engine.setStatusVorn(RetCode::VORN_RC_OK);
    }
}

bool VornCoreMgmtObject::replicaIdentityLink(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool clean) {
    VornCoreRunPort& core = engine.getVornCore();
    if (core.isSecondaryVuxCommunication()) {
        return false;
    }
    if (VornCoreRunPort* registered = engine.getSecondaryVornCore();
        registered != nullptr && registered->isSecondaryVuxCommunication()) {
        return false;
    }
    if (clean) {
        engine.cleanInputAuthVector();
        engine.cleanOutputActionRecord();
    }
    VornCoreMemory& memory = engine.getCoreMemory();
    const auto input = engine.getActionInputRecord();
    Servers servers;
    if (!input->isClearEmpty() && input->isActionParameter(ObjParam::VOMP_REPLICA_REMOTE_VUX)) {
        const auto listed = input->getParameters(ObjParam::VOMP_REPLICA_REMOTE_VUX);
        for (const auto& parameter : listed) {
            const OptChars spid = parameter->getCharParameterValue();
            if (memory.findRecord(spid, engine.getIndex())) {
                VornCoreVuxIdRecord entry;
                entry.setSpid(spid);
                servers.push_back(std::move(entry));
                continue;
            }
            for (const auto& candidate : listed) {
                if (VornCoreMath::isSpidEqual(candidate->getCharParameterValue(), spid)) {
                    VornCoreVuxIdRecord entry;
                    entry.setSpid(candidate->getCharParameterValue());
                    entry.setVuxUrl(text(candidate->getCharParameterSecondaryValue()));
                    servers.push_back(std::move(entry));
                }
            }
        }
    }
    if (servers.empty()) {
        unsupported();
    }
    auto secondary = core.newVornCore();
    VornCoreEnginePort& secondaryEngine = enginePort(*secondary);
    auto request = mgmtRequest(ObjMethod::VOM_REPLICA_IDENTITY_LINK);
    request->addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, idRecord.getSpid());
    secondaryEngine.setoType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    secondaryEngine.setoMethod(ObjMethod::VOM_REPLICA_IDENTITY_LINK);
    for (const auto& entry : servers) {
        linkedIdRecord_ = memory.findRecord(entry.getSpid(), engine.getIndex());
        copySxSpids(engine, secondaryEngine);
        // Each server gets its own request list: a home map fetched for one
        // server is never sent to another.
        Records list{std::make_shared<VornCoreActionRecord>(request->duplicate())};
        try {
            if (!linkedIdRecord_) {
                const auto map = getHomeVornMap(entry.getSpid(), entry.getVuxUrl(), idRecord, engine);
                if (engine.getStatusVorn() != RetCode::VORN_RC_OK) {
                    return false;
                }
                if (map) {
                    list.push_back(map);
                }
                if (!entry.getVuxUrl() || !ServerUrl::isAcceptable(*entry.getVuxUrl())) {
                    engine.setStatusVorn(RetCode::VORN_RC_USSP);
                    return false;
                }
                secondaryEngine.setReplicaIdentityLinkInit(true);
                exchange(*secondary, &secondary->getEngine(), *entry.getVuxUrl(), entry.getSpid(), list, 2, false,
                         true);
            } else {
                if (!linkedIdRecord_->getVuxUrl()) {
                    engine.setStatusVorn(RetCode::VORN_RC_USSP);
                    return false;
                }
                exchange(*secondary, &secondary->getEngine(), *linkedIdRecord_->getVuxUrl(),
                         linkedIdRecord_->getSpid(), list, 0, false, true);
            }
        } catch (const Exception& error) {
            if (!isSecondaryCommunicationError(error)) {
                throw;
            }
            engine.setStatusVorn(RetCode::VORN_RC_SCE);
            return false;
        }
        engine.addSxSpid(secondaryEngine.getSecSpid());
        if (secondaryEngine.getStatusVorn() != RetCode::VORN_RC_OK) {
            engine.setStatusVorn(secondaryEngine.getStatusVorn());
            return false;
        }
        auto reply = std::make_shared<VornCoreActionRecord>();
        for (const auto& received : secondaryEngine.getAllActionInputRecords()) {
            if (received && received->getAction() == ObjMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP) {
                reply->setAction(ObjMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP);
                copyParameters(*received, *reply,
                               {ObjParam::VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID, ObjParam::VOMP_SYNC_VORN_MAP_IL_VID,
                                ObjParam::VOMP_SYNC_USER_REFERENCE_ID, ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE});
            }
        }
        engine.addActionOutputRecord(std::move(reply));
    }
    engine.setSecondaryVornCore(&keep(std::move(secondary)));
    return true;
}

}  // namespace vorn
