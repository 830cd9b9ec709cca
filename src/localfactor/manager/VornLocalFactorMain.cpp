// VornLocalFactorMain: construction, installation and the user's records.

#include "localfactor/manager/VornLocalFactorMain.h"

#include <algorithm>

#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "localfactor/lifecycle/VornLocalFactorControl.h"
#include "localfactor/manager/VornLocalFactorMainInternal.h"
#include "localfactor/link/VornLocalFactorReplica.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "localfactor/sync/VornLocalFactorUpdate.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"
#include "localfactor/manager/VornLocalFactorWorkers.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

using namespace localfactor_main_detail;

namespace {

// Every run's manager.
class ManagerFactory : public VornCoreLocalFactorPort::Factory {
public:
    explicit ManagerFactory(std::shared_ptr<const VornLocalFactorWorkers> workers) : workers_(std::move(workers)) {}
    std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t position, std::int32_t index,
                                                    const VornCoreEnv& env) const override {
        return std::make_unique<VornLocalFactorMain>(core, position, index, env, *workers_);
    }

private:
    std::shared_ptr<const VornLocalFactorWorkers> workers_;
};

const VornLocalFactorWorkers& defaultWorkers() {
    static const VornLocalFactorWorkers workers;
    return workers;
}

}  // namespace

// ---------------------------------------------------------------- construction

VornLocalFactorMain::VornLocalFactorMain(VornCoreRunPort& vornCore, std::int32_t lfUserIndex, std::int32_t index,
                                         const VornCoreEnv& vornCoreEnv)
    : VornLocalFactorMain(vornCore, lfUserIndex, index, vornCoreEnv, defaultWorkers()) {}

VornLocalFactorMain::VornLocalFactorMain(VornCoreRunPort& vornCore, std::int32_t lfUserIndex, std::int32_t index,
                                         const VornCoreEnv& vornCoreEnv, const VornLocalFactorWorkers& workers)
    : vornCore_(vornCore),
      lfUserIndex_(lfUserIndex),
      index_(index),
      store_(vornCoreEnv.getStore()),
      memory_(store_),
      io_(vornCoreEnv.getIO()) {
    {
        Lock guard = lock();
        if (!memory_.lfMemoryExists()) {
            lfUserIndex_ = 0;
            memory_.initLFMemory();
        }
        alignTemporaryRecords();
    }
    synchro_ = workers.newSynchronization(*this);
    update_ = workers.newUpdate(*this);
    control_ = workers.newControl(*this);
    utils_ = workers.newUtils(*this);
    replica_ = workers.newReplica(*this);
    implicitFailureCounted_ = false;
    const std::int32_t c = getComfortFactorIndex();
    const std::int32_t n = c < 0 ? 3 : c + 3;
    for (std::int32_t i = 0; i <= n; ++i) {
        timeLock_.push_back(std::make_shared<VornLocalFactorTimeLock>());
    }
}

VornLocalFactorMain::~VornLocalFactorMain() = default;

void VornLocalFactorMain::install(std::shared_ptr<const VornLocalFactorWorkers> workers) {
    if (!workers) {
        workers = std::make_shared<const VornLocalFactorWorkers>();
    }
    VornCoreLocalFactorPort::ref.set(std::make_shared<const ManagerFactory>(std::move(workers)));
}

void VornLocalFactorMain::alignTemporaryRecords() {
    const auto record = memoryRecord();
    if (!record) {
        return;
    }
    const auto& factors = record->getLFRecord();
    auto& buffers = record->getTmpLfRecord();
    auto rebuild = [&] {
        for (const auto& buffer : buffers) {
            if (buffer) {
                buffer->resetLocalFactorSecret();
            }
        }
        buffers.clear();
        for (const auto& factor : factors) {
            auto buffer = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
            buffer->setLocalFactorTechnologyIndex(factor->getLocalFactorTechnologyIndex());
            buffers.push_back(std::move(buffer));
        }
    };
    if (buffers.empty() || buffers.size() != factors.size()) {
        rebuild();
        return;
    }
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        if (!buffers[i]) {
            buffers[i] = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
        }
        if (buffers[i]->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN) {
            buffers[i]->setLocalFactorTechnologyIndex(factors[i]->getLocalFactorTechnologyIndex());
        }
    }
}

VornCoreRunEngine& VornLocalFactorMain::getEngine() { return vornCore_.getEngine(); }

std::unique_ptr<VornCoreRunPort> VornLocalFactorMain::newVornCore() { return vornCore_.newVornCore(); }

std::pair<std::int32_t, std::int32_t> VornLocalFactorMain::getVersions() const {
    return {vornCore_.getOutVersion(), vornCore_.getSecondaryOutVersion()};
}

// ---------------------------------------------------------------- the user's records

VornLocalFactorMain::Lock VornLocalFactorMain::lock() { return Lock(store_.getStoreLock()); }

std::unique_lock<std::recursive_mutex> VornLocalFactorMain::lockStore() { return lock(); }

std::shared_ptr<VornLocalFactorMemRecord> VornLocalFactorMain::memoryRecord() {
    const auto& list = store_.getLf();
    return within(lfUserIndex_, list.size()) ? list[static_cast<std::size_t>(lfUserIndex_)] : nullptr;
}

VornLocalFactorMemRecord& VornLocalFactorMain::requireMemoryRecord() {
    const auto record = memoryRecord();
    if (!record) {
        unsupported();
    }
    return *record;  // the store's list keeps it
}

bool VornLocalFactorMain::hasCurrentUser() {
    Lock guard = lock();
    return memoryRecord() != nullptr;
}

std::shared_ptr<VornLocalFactorMemRecord> VornLocalFactorMain::getCurrentLfMemRecord() {
    Lock guard = lock();
    return memoryRecord();
}

VornLocalFactorMain::LfRecords VornLocalFactorMain::getCurrentLfRecord() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getLFRecord() : LfRecords{};
}

VornLocalFactorMain::TmpLfRecords VornLocalFactorMain::getCurrentTmpLfRecord() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getTmpLfRecord() : TmpLfRecords{};
}

std::shared_ptr<VornLocalFactorBaseRecord> VornLocalFactorMain::getLfRecordAt(std::int32_t position) {
    const auto list = getCurrentLfRecord();
    return within(position, list.size()) ? list[static_cast<std::size_t>(position)] : nullptr;
}

std::shared_ptr<VornLocalFactorTemporaryBaseRecord> VornLocalFactorMain::getTmpRecordAt(std::int32_t position) {
    const auto list = getCurrentTmpLfRecord();
    return within(position, list.size()) ? list[static_cast<std::size_t>(position)] : nullptr;
}

std::int32_t VornLocalFactorMain::getPersonalFactorIndex() {
    return firstOf(getCurrentLfRecord(), [](const VornLocalFactorBaseRecord& r) {
        return r.getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD;
    });
}

std::int32_t VornLocalFactorMain::getComfortFactorIndex() {
    return firstOf(getCurrentLfRecord(),
                   [](const VornLocalFactorBaseRecord& r) { return isComfort(r.getLocalFactorTechnologyIndex()); });
}

std::int32_t VornLocalFactorMain::getTmpPersonalFactorIndex() {
    return firstOf(getCurrentTmpLfRecord(), [](const VornLocalFactorTemporaryBaseRecord& r) {
        const Tech t = r.getLocalFactorTechnologyIndex();
        return t != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA &&
               (t == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD || r.getLfType() == LocalFactorIndex::PERSONAL_FACTOR);
    });
}

std::int32_t VornLocalFactorMain::getTmpComfortFactorIndex() {
    // An entry whose technology is not known yet counts by its kind.
    return firstOf(getCurrentTmpLfRecord(), [](const VornLocalFactorTemporaryBaseRecord& r) {
        const Tech t = r.getLocalFactorTechnologyIndex();
        return t != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA && t != Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD &&
               (isComfort(t) || r.getLfType() == LocalFactorIndex::COMFORT_FACTOR);
    });
}

std::shared_ptr<VornLocalFactorBaseRecord> VornLocalFactorMain::getPersonalFactorRecord() {
    return getLfRecordAt(getPersonalFactorIndex());
}

std::shared_ptr<VornLocalFactorBaseRecord> VornLocalFactorMain::getComfortFactorRecord() {
    return getLfRecordAt(getComfortFactorIndex());
}

std::shared_ptr<VornLocalFactorTemporaryBaseRecord> VornLocalFactorMain::getTmpPersonalFactorRecord() {
    return getTmpRecordAt(getTmpPersonalFactorIndex());
}

std::shared_ptr<VornLocalFactorTemporaryBaseRecord> VornLocalFactorMain::getTmpComfortFactorRecord() {
    return getTmpRecordAt(getTmpComfortFactorIndex());
}

std::int32_t VornLocalFactorMain::getLfRecordByName(const std::optional<std::string>& lfId) {
    if (!lfId) {
        return NOT_FOUND;
    }
    const auto list = getCurrentLfRecord();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->getLfId() == lfId) {
            return static_cast<std::int32_t>(i);
        }
    }
    return NOT_FOUND;
}

VornLocalFactorIndex VornLocalFactorMain::getLocalFactorIndexByMethod(VornObjectParameter method,
                                                                      const OptChars& spid) {
    VornLocalFactorIndex result;
    if (method == VornObjectParameter::VOMP_USE_COMFORT_FACTOR) {
        result.setAuthVectorItem(AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
        result.setLocalFactorMethodAttribute(VornObjectParameter::VOMP_USE_COMFORT_FACTOR);
        result.setLocalFactorIndex(getComfortFactorIndex());
    } else {
        result.setAuthVectorItem(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        result.setLocalFactorMethodAttribute(VornObjectParameter::VOMP_USE_PERSONAL_FACTOR);
        result.setLocalFactorIndex(getPersonalFactorIndex());
    }
    return getLocalFactorIndexCommon(spid, result);
}

VornLocalFactorIndex VornLocalFactorMain::getLocalFactorIndexByAuthVector(AuthVectorType item, const OptChars& spid) {
    VornLocalFactorIndex result;
    if (item == AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
        result.setAuthVectorItem(AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
        result.setLocalFactorMethodAttribute(VornObjectParameter::VOMP_USE_COMFORT_FACTOR);
        result.setLocalFactorIndex(getComfortFactorIndex());
    } else if (item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
        result.setAuthVectorItem(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        result.setLocalFactorMethodAttribute(VornObjectParameter::VOMP_USE_PERSONAL_FACTOR);
        result.setLocalFactorIndex(getPersonalFactorIndex());
    } else {
        return VornLocalFactorIndex();
    }
    return getLocalFactorIndexCommon(spid, result);
}

VornLocalFactorIndex VornLocalFactorMain::getLocalFactorIndexCommon(const OptChars& spid,
                                                                    VornLocalFactorIndex result) {
    const auto record = getLfRecordAt(result.getLocalFactorIndex());
    if (result.getLocalFactorIndex() == NOT_FOUND || !record) {
        return VornLocalFactorIndex();
    }
    Lock guard = lock();
    const auto& providers = record->getSpRecordList();
    for (std::size_t k = 0; k < providers.size(); ++k) {
        if (providers[k]->getSpid() == spid) {
            // The first record of the server decides.
            if (!providers[k]->getReferenceAuthValue()) {
                return VornLocalFactorIndex();
            }
            result.setProviderIndex(static_cast<std::int32_t>(k));
            return result;
        }
    }
    return VornLocalFactorIndex();
}

bool VornLocalFactorMain::isAnyLf() {
    if (lfUserIndex_ < 0) {
        return false;
    }
    return !getCurrentLfRecord().empty();
}

bool VornLocalFactorMain::isPersonalFactor() { return getPersonalFactorIndex() != NOT_FOUND; }

bool VornLocalFactorMain::isPersonalFactor(const OptChars& spid) {
    const auto record = getPersonalFactorRecord();
    if (!record) {
        return false;
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spid && provider->getAuthVectorType() != AuthVectorType::AUTH_VECTOR_UNUSED) {
            return true;
        }
    }
    return false;
}

bool VornLocalFactorMain::isPersonalFactorOnlyAt(const OptChars& spid) {
    const auto record = getPersonalFactorRecord();
    if (!record) {
        return false;
    }
    Lock guard = lock();
    // Placeholders count too, as the server's removal counts them: one of
    // another server keeps the factor (with its time lock there), so the
    // factor goes with this server only when every record is its own.
    const auto& providers = record->getSpRecordList();
    return !providers.empty() && std::all_of(providers.begin(), providers.end(), [&spid](const auto& provider) {
        return provider->getSpid() == spid;
    });
}

bool VornLocalFactorMain::isPersonalFactor(std::int32_t lfIndex) {
    const auto record = getLfRecordAt(lfIndex);
    return record && record->getLocalFactorTechnologyIndex() != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA;
}

bool VornLocalFactorMain::isVornEncryption() {
    if (lfUserIndex_ < 0) {
        return false;
    }
    Lock guard = lock();
    const auto record = memoryRecord();
    return record && record->getVornSharedSecret().has_value();
}

std::shared_ptr<VornCoreIdRecord> VornLocalFactorMain::findRecord(const OptChars& spid) {
    return memory_.findRecord(spid, index_);
}

std::optional<std::vector<VornCoreVuxIdRecord>> VornLocalFactorMain::findSpids() { return memory_.findSpids(index_); }

std::int32_t VornLocalFactorMain::syncStore() { return store_.syncStore(); }

bool VornLocalFactorMain::isUserLf() {
    for (const auto& record : getCurrentLfRecord()) {
        if (record->getLocalFactorTechnologyIndex() != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
            return true;
        }
    }
    return false;
}

std::int32_t VornLocalFactorMain::revokeRecord(const OptChars& spid) { return memory_.revokeRecord(spid, index_); }

}  // namespace vorn
