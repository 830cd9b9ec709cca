// VornLocalFactorMain: the core's calls through its port, forwarded to the workers.

#include "localfactor/manager/VornLocalFactorMain.h"

#include <algorithm>
#include <cstddef>

#include "core/ports/VornCoreEnginePort.h"
#include "core/ports/VornCoreRunPort.h"
#include "localfactor/lifecycle/VornLocalFactorControl.h"
#include "localfactor/manager/VornLocalFactorMainInternal.h"
#include "localfactor/link/VornLocalFactorReplica.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "localfactor/sync/VornLocalFactorUpdate.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"

namespace vorn {

using namespace localfactor_main_detail;

// ---------------------------------------------------------------- the core's calls, forwarded to the workers

std::int32_t VornLocalFactorMain::getCurrentLfRecordCount() {
    return static_cast<std::int32_t>(getCurrentLfRecord().size());
}

std::vector<std::int64_t> VornLocalFactorMain::getNewReferenceTimeStamps() {
    Lock guard = lock();
    std::vector<std::int64_t> stamps;
    for (const auto& record : getCurrentLfRecord()) {
        for (const auto& provider : record->getSpRecordList()) {
            stamps.push_back(provider->getNewReferenceTimeStamp());
        }
    }
    return stamps;
}

bool VornLocalFactorMain::hasSpRecord(const VornLocalFactorIndex& factor, const OptChars& spId, AuthVectorType item) {
    const auto record = getLfRecordAt(factor.getLocalFactorIndex());
    if (!record) {
        return false;
    }
    Lock guard = lock();
    return record->getSpRecordBySpid(spId, item) != nullptr;
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::getPersonalFactorSecret(std::int32_t index,
                                                                                      std::int32_t bufferTime) {
    return utils_->getPersonalFactorSecret(index, bufferTime);
}

void VornLocalFactorMain::doRecoverPersonalFactor(bool others, const std::vector<CharArray>& spIds) {
    utils_->doRecoverPersonalFactor(others, spIds);
}

void VornLocalFactorMain::removeLocalFactorData(std::int32_t n) { utils_->removeLocalFactorData(n); }

void VornLocalFactorMain::removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool temporary) {
    Lock guard = lock();
    control_->removeMyReplicaFactor(spid, uid, temporary);
}

void VornLocalFactorMain::removeRF(const OptChars& spId) { removeMyReplicaFactor(spId, std::nullopt, false); }

void VornLocalFactorMain::updateLf(const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine,
                                   const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                                   const ActionRecords& actionInputRecords) {
    update_->updateLf(record, engine, objectRecord, actionInputRecords, nullptr);
}

void VornLocalFactorMain::updateLfWithLink(const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine,
                                           const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                                           const ActionRecords& actionInputRecords, VornCoreLocalLink* localLink) {
    update_->updateLf(record, engine, objectRecord, actionInputRecords, localLink);
}

void VornLocalFactorMain::verifyVornVersion(const ActionRecords& records) { update_->verifyVornVersion(records); }

bool VornLocalFactorMain::isFirstPfSync(const VornCoreActionRecord& record,
                                        const std::shared_ptr<VornCoreExtObjectRecord>& managementRecord) {
    return update_->isFirstPfSync(record, getEngine(), managementRecord);
}

void VornLocalFactorMain::setLfRecoveryTimeStamp(std::int64_t time) { update_->setLfRecoveryTimeStamp(time); }

void VornLocalFactorMain::doBackwardVornSharedSecretSync(VornCoreActionRecord& record, VornCoreLocalLink& link,
                                                         const OptChars&) {
    synchro_->doBackwardVornSharedSecretSync(record, link);
}

OptBytes VornLocalFactorMain::doVornPrimaryDecryption(const OptBytes& encrypted, VornCoreLocalLink& link) {
    return update_->doVornPrimaryDecryption(encrypted, &link);
}

namespace {
OptChars ivText(const OptBytes& extra) {
    if (!extra) {
        return std::nullopt;
    }
    return VornCoreChars::fromUtf8(std::string_view(reinterpret_cast<const char*>(extra->data()), extra->size()));
}
}  // namespace

OptBytes VornLocalFactorMain::doVornEncryption(const OptBytes& data, const OptBytes& ivExtra, std::int64_t ivNumber) {
    return synchro_->doVornEncryption(data, ivText(ivExtra), ivNumber);
}

OptBytes VornLocalFactorMain::doVornDecryption(const OptBytes& data, const OptBytes& ivExtra, std::int64_t ivNumber,
                                               std::int64_t secretId) {
    return update_->doVornDecryption(data, ivText(ivExtra), ivNumber, secretId);
}

VornReturnCode VornLocalFactorMain::doSynchronizeReplica(const ActionRecords& records, bool flag,
                                                         VornCoreEnginePort& engine) {
    return synchro_->doSynchronizeReplica(records, flag, &engine.getVornCore().getEngine());
}

void VornLocalFactorMain::prepareSyncLfLink(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                            std::int32_t position) {
    synchro_->prepareSyncLfLink(&record, engine.getVornCore().getEngine(), position);
}

VornCoreLocalFactorPort::ActionRecords VornLocalFactorMain::doPrepareSynchronizeRf(ActionRecords records,
                                                                                  const OptChars& spId,
                                                                                  VornCoreEnginePort& engine,
                                                                                  VornObjectMethod method,
                                                                                  bool target) {
    return synchro_->doPrepareSynchronizeRf(records, spId, engine.getVornCore().getEngine(), method, target);
}

void VornLocalFactorMain::doPrepareFinalRfSynchronization(const OptChars& spId, VornCoreEnginePort& engine) {
    synchro_->doPrepareFinalRfSynchronization(spId, engine.getVornCore().getEngine());
}

void VornLocalFactorMain::doPreparedSyncLf(VornCoreEnginePort& engine) {
    synchro_->doPreparedSyncLf(engine.getVornCore().getEngine());
}

VornCoreLocalFactorPort::ActionRecords* VornLocalFactorMain::getLfSync() { return &synchro_->getLfSync(); }

bool VornLocalFactorMain::isSecondaryLfInit() { return replica_->isSecondaryLfInit(); }

void VornLocalFactorMain::setRfAckBuffer(VornCoreEnginePort& engine) {
    utils_->setRfAckBuffer(engine.getVornCore().getEngine());
}

void VornLocalFactorMain::addFromRfAckBuffer(VornCoreEnginePort& engine) {
    utils_->addFromRfAckBuffer(engine.getVornCore().getEngine());
}

bool VornLocalFactorMain::checkRfAck(VornCoreEnginePort& engine) {
    return utils_->checkRfAck(engine.getVornCore().getEngine());
}

bool VornLocalFactorMain::checkRfSync(VornCoreEnginePort& engine) {
    return utils_->checkRfSync(engine.getVornCore().getEngine());
}

VornReturnCode VornLocalFactorMain::getPrimaryBioLfVerification() { return control_->getPrimaryBioLfVerification(); }

void VornLocalFactorMain::confirmLfVerificationSuccess() { replica_->confirmLfVerificationSuccess(); }

VornReturnCode VornLocalFactorMain::beginReplicaLfVerification(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                              bool primary, VornObjectParameter direction) {
    return replica_->beginReplicaLfVerification(record, engine.getVornCore().getEngine(), primary, direction);
}

VornReturnCode VornLocalFactorMain::readReplicaLfVerdicts(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                              VornObjectParameter direction) {
    return replica_->readReplicaLfVerdicts(record, engine.getVornCore().getEngine(), direction);
}

bool VornLocalFactorMain::isReplicaFactor(const std::shared_ptr<VornCoreIdRecord>&) {
    return control_->isReplicaFactor();
}

void VornLocalFactorMain::doRfReferenceChange(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    utils_->doRfReferenceChange(record, engine);
}

void VornLocalFactorMain::confirmRfChangeSuccess(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    utils_->confirmRfChangeSuccess(record, engine);
}

void VornLocalFactorMain::createReplicaFactor(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool reinit) {
    control_->createReplicaFactor(record, engine, reinit);
}

void VornLocalFactorMain::removeServiceProvider(VornCoreIdRecord& record) { replica_->removeServiceProvider(record); }

void VornLocalFactorMain::prepareSyncLfData(VornCoreRunEngine& engine, VornCoreLocalLink* localLink) {
    synchro_->prepareSyncLfData(engine, localLink);
}

VornReturnCode VornLocalFactorMain::verifyLocalFactor(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                      VornObjectParameter kind, bool skipLockCheck,
                                                      bool initNewReferences) {
    return control_->verifyLocalFactor(record, engine, kind, skipLockCheck, initNewReferences);
}

bool VornLocalFactorMain::canLocalFactorBeVeryfied(VornCoreIdRecord& record, AuthVectorType item,
                                                   VornCoreEnginePort& engine) {
    return control_->canLocalFactorBeVeryfied(record, item, engine);
}

VornLocalFactorIndex VornLocalFactorMain::createLocalFactor(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                           std::int32_t objectIndex, VornObjectParameter kind,
                                                           AuthVectorType item, VornObjectParameter action) {
    return control_->createLocalFactor(record, engine, objectIndex, kind, item, action);
}

bool VornLocalFactorMain::isLfLocked(VornCoreIdRecord& record, std::int32_t index, bool tolerant) {
    return control_->isLfLocked(record, index, tolerant);
}

void VornLocalFactorMain::setLfIsLocked(VornCoreIdRecord& record, VornCoreEnginePort& engine, AuthVectorType item,
                                        std::int32_t referenceId) {
    control_->setLfIsLocked(record, engine, item, referenceId);
}

void VornLocalFactorMain::setInitPersonalFactorReferenceId(const std::vector<std::int32_t>& ids) {
    control_->setInitPersonalFactorReferenceId(ids);
}

void VornLocalFactorMain::createLocalFactorHome(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                AuthVectorType item) {
    control_->createLocalFactorHome(record, engine, item);
}

void VornLocalFactorMain::doUpdateSyncVuxLfReference(VornCoreEnginePort& engine) {
    control_->doUpdateSyncVuxLfReference(engine);
}

std::int32_t VornLocalFactorMain::getAlternativeLf(std::int32_t index) {
    const auto record = getLfRecordAt(index);
    if (!record) {
        return NOT_FOUND;
    }
    const auto guard = lock();
    return record->getAlternativeLf();
}

std::optional<VornCoreLocalFactorPort::ProviderReference> VornLocalFactorMain::getProviderReference(
    std::int32_t index, const OptChars& spId) {
    const auto record = getLfRecordAt(index);
    if (!record) {
        return std::nullopt;
    }
    const auto guard = lock();
    std::optional<ProviderReference> found;
    const auto& providers = record->getSpRecordList();
    for (std::size_t k = 0; k < providers.size(); ++k) {
        if (providers[k] && providers[k]->getSpid() == spId) {
            found = ProviderReference{static_cast<std::int32_t>(k), providers[k]->getReferenceAuthValue()};
        }
    }
    return found;
}

std::optional<std::string> VornLocalFactorMain::getLfId(std::int32_t index) {
    const auto record = getLfRecordAt(index);
    if (!record) {
        return std::nullopt;
    }
    const auto guard = lock();
    return record->getLfId();
}

void VornLocalFactorMain::finishAddTheComfortFactor(VornCoreIdRecord& record, VornCoreEnginePort& engine) {
    control_->finishAddTheComfortFactor(record, engine);
}

void VornLocalFactorMain::setInitComfortFactorReferenceId(const std::vector<std::int32_t>& ids) {
    control_->setInitComfortFactorReferenceId(ids);
}

void VornLocalFactorMain::confirmPersonalFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                       const VornLocalFactorIndex& factor, VornObjectParameter action) {
    utils_->confirmPersonalFactorSuccess(record, engine, factor, action);
}

void VornLocalFactorMain::confirmComfortFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                      VornObjectParameter action) {
    utils_->confirmComfortFactorSuccess(record, engine, action);
}

void VornLocalFactorMain::setPersonalFactorSubstitutesComfortFactor(bool flag) {
    utils_->setPersonalFactorSubstitutesComfortFactor(flag);
}

bool VornLocalFactorMain::isPersonalFactorSubstitutesComfortFactor() {
    return utils_->isPersonalFactorSubstitutesComfortFactor();
}

void VornLocalFactorMain::copyPersonalFactorSubstitutesComfortFactor(bool flag) {
    utils_->copyPersonalFactorSubstitutesComfortFactor(flag);
}

VornReturnCode VornLocalFactorMain::askVuxLF(std::int32_t factorIndex, std::int32_t providerIndex,
                                             const OptBytes& authValue, const ActionRecords& records,
                                             VornCoreRunPort& nested, VornCoreEnginePort& /*primary*/,
                                             const OptChars& spId) {
    // The objects ask on their own behalf: the exchange is not one of the primary run's.
    return utils_->askVuxLF(factorIndex, providerIndex, authValue, &records, nested, nullptr, spId);
}

void VornLocalFactorMain::removeTheVuxLfs(const OptChars& spId) { utils_->removeTheVuxLfs(spId); }

void VornLocalFactorMain::removeFactorRecord(std::int32_t position) {
    Lock guard = lock();
    VornLocalFactorMemRecord& memory = requireMemoryRecord();
    auto& records = memory.getLFRecord();
    if (!within(position, records.size())) {
        return;
    }
    records.erase(records.begin() + position);
    // The buffer and the run's lock of a factor go with it, so positions stay parallel.
    auto& buffers = memory.getTmpLfRecord();
    if (within(position, buffers.size())) {
        if (buffers[static_cast<std::size_t>(position)]) {
            buffers[static_cast<std::size_t>(position)]->resetLocalFactorSecret();
        }
        buffers.erase(buffers.begin() + position);
    }
    if (within(position, timeLock_.size())) {
        timeLock_.erase(timeLock_.begin() + position);
    }
    for (const auto& record : records) {
        const std::int32_t alternative = record->getAlternativeLf();
        if (alternative == position) {
            record->setAlternativeLf(NOT_FOUND);
        } else if (alternative > position) {
            record->setAlternativeLf(alternative - 1);
        }
    }
}

void VornLocalFactorMain::insertFactorRecord(std::int32_t position, std::shared_ptr<VornLocalFactorBaseRecord> record) {
    Lock guard = lock();
    VornLocalFactorMemRecord& memory = requireMemoryRecord();
    auto& records = memory.getLFRecord();
    const auto at = static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(std::max(position, 0)), records.size()));
    for (const auto& other : records) {
        const std::int32_t alternative = other->getAlternativeLf();
        if (alternative >= at) {
            other->setAlternativeLf(alternative + 1);
        }
    }
    auto buffer = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
    buffer->setLocalFactorTechnologyIndex(record->getLocalFactorTechnologyIndex());
    auto& buffers = memory.getTmpLfRecord();
    buffers.insert(buffers.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(buffers.size())), std::move(buffer));
    if (static_cast<std::size_t>(at) <= timeLock_.size()) {
        timeLock_.insert(timeLock_.begin() + at, std::make_shared<VornLocalFactorTimeLock>());
    }
    records.insert(records.begin() + at, std::move(record));
}

VornReturnCode VornLocalFactorMain::changePersonalFactor() { return control_->changePersonalFactor(); }
VornReturnCode VornLocalFactorMain::recoverPersonalFactor() { return control_->recoverPersonalFactor(); }
VornReturnCode VornLocalFactorMain::addComfortFactor(VornCoreRunPort& core) { return control_->addComfortFactor(core); }
VornReturnCode VornLocalFactorMain::removeComfortFactor(VornCoreRunPort& core) {
    return control_->removeComfortFactor(core);
}
bool VornLocalFactorMain::isAvailablePersonalFactor() { return control_->isAvailablePersonalFactor(); }
bool VornLocalFactorMain::isAvailableComfortFactor() { return control_->isAvailableComfortFactor(); }
bool VornLocalFactorMain::allowAddComfortFactor() { return control_->allowAddComfortFactor(); }

}  // namespace vorn
