// VornCoreMgmtObject: construction, the steps its operations share, initialisation, synchronisation and update.
#include "objects/management/VornCoreMgmtObject.h"

#include "core/VornCoreConstants.h"
#include "core/convertors/VornCoreDecimal.h"
#include "core/records/VornCoreEventRecord.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreMemory.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "foundation/bytes/SecureBytes.h"
#include "objects/management/VornCoreMgmtObjectInternal.h"
#include "objects/VornCoreExtObjectMethods.h"

namespace vorn {

using namespace object0_detail;

namespace {

std::int64_t vuxTimeOf(const VornCoreActionRecord& record) {
    return readNumber([&] { return record.getVuxTimeStamp(); });
}

}  // namespace

VornCoreMgmtObject::VornCoreMgmtObject() : localLink_(std::make_unique<VornCoreLocalLinkSide>(*this)) {}

VornCoreMgmtObject::~VornCoreMgmtObject() = default;

bool VornCoreMgmtObject::isMethodSupported(VornObjectMethod method) { return VornCoreExtObjectMethods::management(method); }

VornCoreRunPort& VornCoreMgmtObject::keep(std::unique_ptr<VornCoreRunPort> core) {
    keptCores_.push_back(std::move(core));
    return *keptCores_.back();
}

void VornCoreMgmtObject::updateLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index) {
    const auto record = idRecord.getExtObjectRecord(requirePosition(index, idRecord));
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), record,
                                                 engine.getAllActionInputRecords(), localLink_.get());
}

void VornCoreMgmtObject::postpone(VornCoreEnginePort& engine, VornObjectMethod method, bool wait) {
    const auto input = engine.getActionInputRecord();
    WaitMessage command = WaitMessage::WAIT_MESSAGE_UNKNOWN;
    std::int32_t delay = 0;
    if (wait) {
        command = waitingCommandOf(*input);
        delay = intOf(*input, ObjParam::VO_PAR_WAITING_DELAY);
    }
    engine.setAokPostponedExtObject(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT), method);
    if (!wait) {
        return;
    }
    VornCoreExtObjectOperations::startWaiting(engine, command, delay, EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT), method);
}

void VornCoreMgmtObject::initFactors(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool verifyNow) {
    if (engine.getActionInputRecord()->isClearEmpty()) {
        takeVerifyLfRequest(idRecord, engine, ObjMethod::VOM_VERIFY_LF);
    } else {
        postpone(engine, ObjMethod::VOM_INIT, false);
        if (verifyNow) {
            takeVerifyLfRequest(idRecord, engine, ObjMethod::VOM_INIT);
        } else {
            postpone(engine, ObjMethod::VOM_INIT, true);
        }
    }
    engine.getActionOutputRecord().setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
}

// ------------------------------------------------------------------ initialisation

void VornCoreMgmtObject::initMgmtObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const std::int32_t index = findOrCreate(idRecord, ObjMethod::VOM_INIT);
    updateLf(idRecord, engine, index);
    const auto input = engine.getActionInputRecord();
    if (!input->isClearEmpty()) {
        if (input->isActionParameter(ObjParam::VOMP_USE_PERSONAL_FACTOR)) {
            usePf_ = true;
        }
        if (input->isActionParameter(ObjParam::VOMP_USE_COMFORT_FACTOR)) {
            useCf_ = true;
        }
    }
    if (usePf_ || useCf_) {
        setLfSupport(idRecord, engine);
    }
}

void VornCoreMgmtObject::asyncInitMgmtObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                            VornCoreRunPort* secondaryCore) {
    if (secondaryCore != nullptr) {
        VornCoreEnginePort& secondary = enginePort(*secondaryCore);
        doUpdate(idRecord, secondary, secondary.getAllActionInputRecords(), localLink_.get());
        engine.getLocalFactorMain().doUpdateSyncVuxLfReference(secondary);
    }
    initMgmtObject(idRecord, engine);
    engine.getLocalFactorMain().doUpdateSyncVuxLfReference(engine);
}

void VornCoreMgmtObject::finishCommunication(VornCoreEnginePort& engine, const KELMARresponse& response) {
    VornCoreExtObjectOperations::finishCommunication(engine, response);
    // A server that ends the wait all the same does not make a declined factor a success.
    if (factorDeclined_) {
        engine.setStatusVorn(VornReturnCode::VORN_RC_NAU);
    }
}

// ------------------------------------------------------------------ synchronisation and update

void VornCoreMgmtObject::doSynchronize(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index) {
    const auto profile = idRecord.getExtObjectProfile(requirePosition(index, idRecord));
    auto record = ext_object_detail::newSyncRecord(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    if (profile->getSignatureCodingName()) {
        record->addActionParameter(ObjParam::VO_PROF_SIGNATURE_CODING_NAME, *profile->getSignatureCodingName());
    }
    ext_object_detail::addLockSettings(*record, *profile);
    engine.addActionOutputRecord(std::move(record));
    engine.getLocalFactorMain().prepareSyncLfLink(idRecord, engine, index);
}

void VornCoreMgmtObject::doUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const ActionRecords& records,
                                 VornCoreLocalLink* localLink) {
    const std::int32_t index = findOrCreate(idRecord, ObjMethod::VOM_INIT);
    if (records.empty()) {
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    lf.verifyVornVersion(records);
    // Without a management object (the identity holds other objects) the
    // settings and the factor records have no target and are passed over.
    const bool hasObject = isPosition(index, idRecord);
    for (const auto& record : records) {
        if (!record) {
            continue;
        }
        if (record->getObjectType() == ObjType::EOP_TYPE_0_VORN_MGMT &&
            record->getAction() == ObjMethod::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH) {
            doVornSecretUpdate(idRecord, engine, *record);
        }
        // The settings come from the record being applied.
        if (record->getObjectType() == ObjType::IDO_TYPE_XOBJECT_PARAMS && hasObject) {
            MgmtSettings::of(*record).applyTo(*idRecord.getExtObjectProfile(index));
        }
    }
    if (engine.isEnforcedDelete()) {
        return;
    }
    if (hasObject) {
        lf.updateLfWithLink(shared(idRecord), runEngine(engine), idRecord.getExtObjectRecord(index), records,
                            localLink);
    }
    engine.getVornCore().setUpdatedLfSpid(idRecord.getSpid());
}

void VornCoreMgmtObject::doVornSecretUpdate(VornCoreIdRecord& /*idRecord*/, VornCoreEnginePort& engine,
                                           const VornCoreActionRecord& record) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreMemory& memory = engine.getCoreMemory();
    const OptChars eventId = record.getCharActionParameter(ObjParam::VOMP_SYNC_EVENT_ID);
    const std::int64_t vuxTime = vuxTimeOf(record);
    const auto newIdText = record.getStringSecondaryActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_VALUE);
    const auto hashName = record.getStringActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_HASH_NAME);
    if (!eventId || !newIdText || !hashName || !record.getByteActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_VALUE)) {
        unsupported();
    }
    const std::int64_t newSecretId = readNumber([&] { return VornCoreDecimal::parseLong(*newIdText); });
    const auto event = memory.findEvent(eventId, engine.getIndex(), VornCoreEventType::VORN_EVENT_TYPE_VORN_REFRESH_SYNC);
    if (!event || event->getTimeStamp() != vuxTime) {
        if (vuxTime <= lf.getCurrentVornSharedSecretId()) {
            unsupported();
        }
        if (!lf.isCurrentVornSharedSecretEmpty()) {
            OptBytes current = lf.getCurrentVornSharedSecret();
            OptBytes refresh = record.getByteActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_VALUE);
            const std::string_view label = VornCoreConstants::SHARED_SECRET_UPDATE_LABEL;
            Bytes data = VornCoreMath::concatOf(current, refresh, Bytes(label.begin(), label.end()));
            OptBytes next;
            try {
                next = VornCoreMath::getHash(data, *hashName);
            } catch (const std::exception&) {
                // A digest name the crypto layer does not know is a malformed record.
                next.reset();
            }
            SecureBytes::wipe(data);
            if (refresh) {
                SecureBytes::wipe(*refresh);
            }
            if (!next) {
                SecureBytes::wipe(*current);
                unsupported();
            }
            memory.addEvent(std::make_shared<VornCoreEventRecord>(
                eventId, vuxTime, VornCoreEventType::VORN_EVENT_TYPE_VORN_REFRESH_SYNC, engine.getIndex()));
            lf.addCurrentVornSharedSecretArchive(current, lf.getCurrentVornSharedSecretId());
            lf.setCurrentVornSharedSecret(next);
            lf.setCurrentVornSharedSecretId(newSecretId);
            SecureBytes::wipe(*current);
            SecureBytes::wipe(*next);
        } else {
            memory.addEvent(std::make_shared<VornCoreEventRecord>(
                eventId, vuxTime, VornCoreEventType::VORN_EVENT_TYPE_VORN_REFRESH_SYNC, engine.getIndex()));
        }
    }
    auto confirmation = mgmtRequest(ObjMethod::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH);
    confirmation->addSyncConfirmation(eventId, vuxTime);
    engine.addActionOutputRecord(std::move(confirmation));
}

void VornCoreMgmtObject::doSynchronizeVornAction(VornCoreEnginePort& engine, const VornCoreActionRecord& action,
                                                const Servers& servers, std::int32_t initMode) {
    if (servers.empty()) {
        return;
    }
    if (initMode != 0 && initMode != 2) {
        unsupported();
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    auto nested = engine.getVornCore().newVornCore();
    VornCoreEnginePort& nestedEngine = enginePort(*nested);
    nestedEngine.setPrimaryVornCore(&engine.getVornCore());
    if (engine.isAsked()) {
        nestedEngine.setAsked();
    }
    for (const auto& server : servers) {
        // A server without a URL cannot be reached.
        if (!server.getVuxUrl()) {
            continue;
        }
        try {
            const Records list{std::make_shared<VornCoreActionRecord>(action.duplicate())};
            exchange(*nested, nullptr, *server.getVuxUrl(), server.getSpid(), list, initMode, initMode == 0, false);
            if (action.getAction() == ObjMethod::VOM_SYNCHRONIZE_MY_REVOCATION &&
                nestedEngine.getStatusVorn() == RetCode::VUX_RC_UU) {
                const auto record = lf.findRecord(server.getSpid());
                if (record && !lf.isReplicaFactor(record)) {
                    engine.getVornCore().getIO().deleteDisplaySP(server.getSpid(), engine.getVornCore().getIndex());
                    record->deleteIdRecord(lf);
                }
            }
        } catch (const Exception& error) {
            if (!isSecondaryCommunicationError(error)) {
                throw;
            }
        }
    }
}

}  // namespace vorn
