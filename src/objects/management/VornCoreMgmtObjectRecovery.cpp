// VornCoreMgmtObject: the factor recovery and the SMS proofing.
#include "objects/management/VornCoreMgmtObject.h"

#include "core/protocol/VornCoreAuthVector.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreMemory.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "foundation/text/Base64.h"
#include "objects/management/VornCoreMgmtObjectInternal.h"

namespace vorn {

using namespace object0_detail;

namespace {

std::int64_t vornTimeOf(const VornCoreActionRecord& record) {
    return readNumber([&] { return record.getVornTimeStamp(); });
}

void initialReferenceIds(const VornCoreActionRecord& input, VornCoreLocalFactorPort& lf) {
    if (!input.isActionParameter(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID)) {
        return;
    }
    const auto item = AuthVectorType::create(input.getStringActionParameter(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID));
    if (item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
        lf.setInitPersonalFactorReferenceId(intListOf(input, ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID));
    }
}

// The request of a recovery, checked before the factor is revoked.
void checkRecoveryRequest(const VornCoreActionRecord& input, bool waits) {
    if (input.isActionParameter(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID)) {
        intListOf(input, ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID);
    }
    if (!input.isClearEmpty() && waits) {
        waitingCommandOf(input);
        intOf(input, ObjParam::VO_PAR_WAITING_DELAY);
    }
}

}  // namespace

// ------------------------------------------------------------------ recovery and SMS proofing

void VornCoreMgmtObject::startLfRecovery(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                    bool cleanBuffer) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const auto input = engine.getActionInputRecord();
    const bool verifyNow = engine.getVornCore().getOutVersion() >= 8;
    if (!idRecord.getSpid()) {
        unsupported();
    }
    checkRecoveryRequest(*input, !verifyNow);
    lf.setLfRevocation(true);
    lf.setLfRevocationTimeStamp();
    lf.setPrimaryLfRevocation(true);
    lf.doRecoverPersonalFactor(true, {*idRecord.getSpid()});
    if (cleanBuffer) {
        lf.cleanLocalFactorBufferMultiuse();
    }
    initialReferenceIds(*input, lf);
    initFactors(idRecord, engine, verifyNow);
}

void VornCoreMgmtObject::applyReceivedRevocation(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                    bool primary) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    ActionRecords all = engine.getAllActionInputRecords();
    const std::int32_t index = findMgmt(idRecord, ObjMethod::VOM_INIT);
    const auto mgmt = isPosition(index, idRecord) ? idRecord.getExtObjectRecord(index) : nullptr;
    if (primary && !all.empty()) {
        for (const auto& record : ActionRecords(all)) {
            if (!record || record->getSyncObjectType() != ObjType::EOP_TYPE_0_VORN_MGMT ||
                record->getAction() != ObjMethod::VOM_SYNCHRONIZE_PERSONAL_FACTOR_REVOCATION ||
                !lf.isFirstPfSync(*record, mgmt)) {
                continue;
            }
            const OptChars remote = record->getCharActionParameter(ObjParam::VOMP_REMOTE_VUX);
            const auto holder = engine.getVornCore().getMemory().findRecord(remote, engine.getIndex());
            if (!holder) {
                unsupported();
            }
            auto nested = engine.getVornCore().newVornCore();
            VornCoreEnginePort& nestedEngine = enginePort(*nested);
            nestedEngine.setSecondaryUpdate(false);
            exchange(*nested, &runEngine(engine), requireUrl(holder->getVuxUrl()), remote, {}, 0, false, true);
            for (const auto& received : nestedEngine.getAllSecActionInputRecords()) {
                if (received && !received->isClearEmpty()) {
                    engine.addActionInputRecord(received);
                    all.push_back(received);
                }
            }
            break;
        }
    }
    for (const auto& record : all) {
        if (!record || record->getObjectType() != ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO ||
            record->getAction() != ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF) {
            continue;
        }
        if (!lf.isFirstPfSync(*record, mgmt)) {
            continue;
        }
        const std::int64_t revoked = vornTimeOf(*record);
        for (const std::int64_t reference : lf.getNewReferenceTimeStamps()) {
            if (revoked <= reference) {
                return;  // a reference newer than the revocation exists
            }
        }
        if (lf.isLfRevocation()) {
            continue;
        }
        const auto secondary = engine.getActSecIdRecord();
        if (!secondary) {
            unsupported();
        }
        const auto input = engine.getActionInputRecord();
        const bool verifyNow =
            engine.getVornCore().getOutVersion() >= 8 || engine.getVornCore().getSecondaryOutVersion() >= 8;
        checkRecoveryRequest(*input, !verifyNow);
        lf.setLfRevocation(true);
        for (std::int32_t n = lf.getCurrentLfRecordCount() - 1; n >= 0; --n) {
            lf.removeLocalFactorData(n);
        }
        lf.setLfRecoveryTimeStamp(revoked);
        const VornLocalFactorIndex factor =
            lf.getLocalFactorIndexByMethod(ObjParam::VOMP_USE_PERSONAL_FACTOR, secondary->getSpid());
        if (factor.isFound()) {
            lf.setLocalFactorBufferMultiuse(factor.getLocalFactorIndex());
        }
        initialReferenceIds(*input, lf);
        initFactors(idRecord, engine, verifyNow);
    }
}

void VornCoreMgmtObject::addSmsBindingVector(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const auto input = engine.getActionInputRecord();
    if (!input->isClearEmpty() && input->isActionParameter(ObjParam::VOMP_SMS_RECEIVER_PHONE_NUMBER)) {
        smsReceiverPhoneNumber_ = input->getStringActionParameter(ObjParam::VOMP_SMS_RECEIVER_PHONE_NUMBER);
    }
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_SMS_BINDING);
    vector->setAuthValue(VornCoreMath::concatOf(engine.getVornCore().getAuthId(), idRecord.getUidEnPublicKey(),
                                                idRecord.getSpEnPublicKey()));
    engine.addInputAuthVector(std::move(vector));
}

void VornCoreMgmtObject::sendProofSms(VornCoreIdRecord& /*idRecord*/, VornCoreEnginePort& engine,
                                       const VornCoreAuthVector* result) {
    VornCoreRunPort& core = engine.getVornCore();
    if (result == nullptr || !result->getAuthValue() || !core.getAuthId()) {
        unsupported();
    }
    const auto input = engine.getActionInputRecord();
    const std::int32_t delay = intOf(*input, ObjParam::VO_PAR_WAITING_DELAY);
    const std::string text = Base64::encode(*core.getAuthId()) + "#" + Base64::encode(*result->getAuthValue());
    const RetCode status = core.getIO().sendSms(smsReceiverPhoneNumber_, text, core.getIndex());
    if (status != RetCode::VORN_RC_OK) {
        engine.setStatusVorn(status);
        return;
    }
    VornCoreExtObjectOperations::startWaiting(engine, WaitMessage::WAIT_MESSAGE_XW, delay,
                                              EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT), ObjMethod::VOM_SMS_PROOFING);
}

void VornCoreMgmtObject::finishSmsProofing(VornCoreIdRecord& /*idRecord*/, VornCoreEnginePort& engine) {
    const auto input = engine.getActionInputRecord();
    if (input->isClearEmpty() || !input->isActionParameter(ObjParam::VOMP_SMS_RECEIVED)) {
        return;
    }
    VornCoreExtObjectOperations::endWaiting(engine);
}

}  // namespace vorn
