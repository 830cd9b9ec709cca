// VornLocalFactorControl: the replica factor: its creation, renewal and revocation at the servers.

#include "localfactor/lifecycle/VornLocalFactorControl.h"

#include "core/convertors/VornCoreDecimal.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "localfactor/lifecycle/VornLocalFactorControlInternal.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "localfactor/sync/VornLocalFactorUpdate.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

using namespace localfactor_control_detail;

void VornLocalFactorControl::revokeReplicaFactors(const OptChars* spid, const OptBytes& uid, bool wipe) {
    const auto guard = main_.lockStore();
    const auto record = main_.getLfRecordAt(main_.getReplicaFactorIndex());
    if (!record) {
        return;
    }
    for (auto k = static_cast<std::int32_t>(record->getSpRecordList().size()); k-- > 0;) {
        if (spid == nullptr || record->getSpRecord(k)->getSpid() == *spid) {
            record->removeRf(k, uid, wipe);
        }
    }
}

void VornLocalFactorControl::removeAllReplicaFactors() { revokeReplicaFactors(nullptr, std::nullopt, false); }

void VornLocalFactorControl::removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool wipe) {
    revokeReplicaFactors(&spid, uid, wipe);
}

bool VornLocalFactorControl::isReplicaFactor() { return main_.getReplicaFactorIndex() != VornLocalFactorMain::NOT_FOUND; }

bool VornLocalFactorControl::isMyReplicaFactor(const VornCoreIdRecord& record) {
    const auto replica = main_.getLfRecordAt(main_.getReplicaFactorIndex());
    if (!replica) {
        return false;
    }
    const auto guard = main_.lockStore();
    for (const auto& provider : replica->getSpRecordList()) {
        if (provider->getSpid() == record.getSpid() && provider->getReferenceId() != NOT_FOUND &&
            provider->getReferenceAuthValue()) {
            return true;
        }
    }
    return false;
}

bool VornLocalFactorControl::isReplicaFactorSyncConflict(const VornCoreIdRecord& record, std::int32_t id) {
    const auto replica = main_.getLfRecordAt(main_.getReplicaFactorIndex());
    if (!replica) {
        return false;
    }
    const auto guard = main_.lockStore();
    for (const auto& provider : replica->getSpRecordList()) {
        if (provider->getSpid() != record.getSpid()) {
            continue;
        }
        if (provider->getRevokedRfId() != NOT_FOUND && provider->getReferenceId() == NOT_FOUND) {
            return false;
        }
        if (id == provider->getRevokedRfId() || id == provider->getOldRevokedRfId()) {
            return false;
        }
        if (provider->getReferenceId() != NOT_FOUND && provider->getReferenceAuthValue()) {
            return true;
        }
    }
    return false;
}

void VornLocalFactorControl::createReplicaFactor(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool reinit) {
    VornCoreEnginePort& port = VornCoreEnginePort::of(engine);
    auto* full = dynamic_cast<VornCoreEngine*>(&port);
    const std::int32_t k =
        VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT, VornObjectMethod::VOM_INIT, &record);
    if (k < 0 || k > record.getLastExtObjectIndex()) {
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        record.addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), std::move(profile));
    }
    const auto input = port.getActionInputRecord();
    const bool given = input->isActionParameter(ObjParam::VOMP_SYNC_RF_INIT_REFERENCE_ID);
    std::int32_t id = NOT_FOUND;
    if (given) {
        const auto text = input->getStringActionParameter(ObjParam::VOMP_SYNC_RF_INIT_REFERENCE_ID);
        if (!text) {
            unsupported();
        }
        id = VornCoreDecimal::parseInt(*text);
    }
    if (isMyReplicaFactor(record) && !reinit) {
        if (given && isReplicaFactorSyncConflict(record, id)) {
            unsupported();
        }
        return;
    }
    if (!given && !reinit) {
        unsupported();
    }
    const OptChars spid = engine.getSpid();
    auto makeProvider = [&] {
        const auto& security = record.getSecurityProfile();
        auto provider = std::make_shared<VornLocalFactorProviderRecord>();
        provider->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        provider->setLocalFactorType(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        // The replica reference is the init secret itself: no user secret protects it.
        provider->setReferenceAuthValue(VornCoreMath::doReplicaInitSecret(
            full ? full->getPrimarySessionKey() : OptBytes(),
            security && security->getHmacAlgorithmName() ? *security->getHmacAlgorithmName() : std::string(),
            security && security->getSignatureCodingName() ? *security->getSignatureCodingName() : std::string(),
            main_.getLocalSecurityProfile().getAuthVectorLocalEncryptionKeyLength()));
        return provider;
    };
    auto complete = [&](VornLocalFactorProviderRecord& provider) {
        provider.setReferenceId(id);
        provider.setSpid(spid);
        if (main_.isLfRevocation()) {
            provider.setNewReferenceTimeStamp(main_.getLfRevocationTimeStamp());
        }
    };
    if (isReplicaFactor()) {
        const auto replica = main_.getLfRecordAt(main_.getReplicaFactorIndex());
        auto provider = makeProvider();
        if (id == NOT_FOUND) {
            if (reinit && isMyReplicaFactor(record)) {
                return;  // the live replica factor stays as it is
            }
            unsupported();
        }
        complete(*provider);
        const auto guard = main_.lockStore();
        replica->addSpRecord(std::move(provider), reinit);
        if (reinit) {
            main_.getUpdate().setReinitSpid(spid);
        }
        const std::int32_t position = replica->getSpRecordIndexBySpid(record.getSpid(), VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        if (position != NOT_FOUND) {
            const auto& renewed = replica->getSpRecord(position);
            if (renewed->getRevokedRfId() != NOT_FOUND) {
                if (full != nullptr) {
                    full->setRevokedRf(true);
                }
                renewed->setOldRevokedRfId(renewed->getRevokedRfId());
                renewed->setRevokedRfId(NOT_FOUND);
            }
        }
    } else {
        auto replica = std::make_shared<VornLocalFactorBaseRecord>();
        replica->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        auto provider = makeProvider();
        if (id == NOT_FOUND) {
            unsupported();
        }
        complete(*provider);
        replica->addSpRecord(std::move(provider), false);
        const auto guard = main_.lockStore();
        const auto memory = main_.getCurrentLfMemRecord();
        if (!memory) {
            unsupported();
        }
        memory->getLFRecord().push_back(std::move(replica));
        auto tmp = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
        tmp->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        memory->getTmpLfRecord().push_back(std::move(tmp));
    }
    VornLocalFactorSynchronization::ActionRecords batch;
    main_.getSynchro().doPrepareSynchronizeRf(
        batch, record.getSpid(), engine,
        reinit ? VornObjectMethod::VOM_SYNCHRONIZE_REINIT_RF : VornObjectMethod::VOM_SYNCHRONIZE_NEW_RF, false);
    engine.setEnforcedDelete(false);
    main_.setNewRf(true);
    if (!batch.empty()) {
        main_.getSynchro().doSynchronizeReplica(batch, false, engine);
    }
}

}  // namespace vorn
