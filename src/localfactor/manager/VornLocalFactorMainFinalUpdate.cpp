// VornLocalFactorMain: the verification's outcome, the final update of the locks and the sync confirmations.

#include "localfactor/manager/VornLocalFactorMain.h"

#include "core/records/VornCoreActionRecord.h"
#include "core/protocol/VornCoreAuthVector.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreEventRecord.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "localfactor/manager/VornLocalFactorMainInternal.h"
#include "localfactor/sync/VornLocalFactorUpdate.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"

namespace vorn {

using namespace localfactor_main_detail;

// ---------------------------------------------------------------- verification outcome and final update

void VornLocalFactorMain::prepareLfVerification(VornCoreRunEngine& engine, AuthVectorType item,
                                                const OptBytes& value, std::int32_t secondaryIndex) {
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(item);
    vector->setAuthValue(value);
    vector->setSecondaryIndex(secondaryIndex);
    VornCoreEnginePort::of(engine).addInputAuthVector(std::move(vector));
}

void VornLocalFactorMain::countFailure(VornLocalFactorBaseRecord& record, const OptChars& spid,
                                       const VornLocalFactorTimeLock& working) {
    for (const auto& provider : record.getSpRecordList()) {
        VornLocalFactorTimeLock& stored = lockOf(*provider);
        if (provider->getSpid() == spid) {
            stored.incrementSpFailureCount();
        } else {
            stored.incrementOtherSpFailureCount();
        }
        if (working.getLastAttempTime() > 0) {
            stored.setLastAttempTime(working.getLastAttempTime());
        }
    }
}

void VornLocalFactorMain::finalLfUpdate(const std::shared_ptr<VornCoreIdRecord>& idRecord) {
    if (finalLfUpdateDone_ || !idRecord) {
        return;
    }
    finalLfUpdateDone_ = true;
    const OptChars spid = idRecord->getSpid();
    bool pfUsed = false;
    bool cfUsed = false;
    bool failed = false;
    {
        Lock guard = lock();
        const auto memoryRecordPtr = memoryRecord();
        const LfRecords factors = memoryRecordPtr ? memoryRecordPtr->getLFRecord() : LfRecords{};
        for (std::size_t i = 0; i < timeLock_.size(); ++i) {
            const VornLocalFactorTimeLock& working = *timeLock_[i];
            if (working.getLastAttempTime() > 0) {
                pfUsed = pfUsed || reallyUsedLF_ == LocalFactorIndex::PERSONAL_FACTOR;
                cfUsed = cfUsed || reallyUsedLF_ == LocalFactorIndex::COMFORT_FACTOR;
            }
            if (working.getSpFailureCount() <= 0) {
                continue;
            }
            failed = true;
            if (i >= factors.size()) {
                continue;
            }
            VornLocalFactorBaseRecord& record = *factors[i];
            if (!record.isSpRecordBySpid(spid)) {
                // A server that holds no reference yet still keeps the lock.
                auto placeholder = std::make_shared<Provider>();
                placeholder->setSpid(spid);
                placeholder->setTimeLock(getNewTimeLock(record, *idRecord));
                const std::int32_t k = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                                   VornObjectMethod::VOM_INIT, idRecord.get());
                const auto profile = idRecord->getExtObjectProfile(k);
                placeholder->setExtObjectType(profile ? profile->getExtObjectType() : std::nullopt);
                placeholder->setAuthVectorType(AuthVectorType::AUTH_VECTOR_UNUSED);
                record.addSpRecord(std::move(placeholder), false);
            }
            countFailure(record, spid, working);
            const std::int32_t c = getComfortFactorIndex();
            if (pfUsed && within(c, factors.size())) {
                countFailure(*factors[static_cast<std::size_t>(c)], spid, working);
            }
        }
    }
    if ((pfUsed || cfUsed) && !failed) {
        confirmLFSuccess(spid);
        confirmSuccessOther(spid);
    }
    if ((pfUsed || cfUsed) && failed) {
        // A failed run leaves no buffered secret behind.
        cleanCurrentTmpLfRecord();
        return;
    }
    if (failed) {
        return;
    }
    const bool atHome = isMyHomeVux(spid);
    const LfRecords factors = getCurrentLfRecord();
    for (std::size_t j = 0; j < factors.size(); ++j) {
        bool refresh = true;
        {
            Lock guard = lock();
            const auto& providers = factors[j]->getSpRecordList();
            if (providers.empty()) {
                break;  // later factors are not refreshed
            }
            for (const auto& provider : providers) {
                if (atHome) {
                    if (provider->getSpid() == spid) {
                        refresh = provider->isLocalFactorBufferRefreshEnabled();
                    }
                } else if (!provider->isLocalFactorBufferRefreshEnabled()) {
                    refresh = false;
                    break;
                }
            }
        }
        if (const auto tmp = getTmpRecordAt(static_cast<std::int32_t>(j))) {
            tmp->refreshLf(refresh, getLocalFactorBufferTime(static_cast<std::int32_t>(j)));
        }
    }
}

void VornLocalFactorMain::confirmLFSuccess(const OptChars& spid) {
    Lock guard = lock();
    const auto record = memoryRecord();
    if (!record) {
        return;
    }
    const LfRecords& factors = record->getLFRecord();
    const TmpLfRecords& buffers = record->getTmpLfRecord();
    auto clear = [&](VornLocalFactorBaseRecord& factor, std::size_t i, bool confirm) {
        for (const auto& provider : factor.getSpRecordList()) {
            VornLocalFactorTimeLock& stored = lockOf(*provider);
            if (provider->getSpid() == spid) {
                stored.clearSpFailureCount();
                stored.setLastAttempTime(-1);
            } else {
                stored.clearOtherSpFailureCount();
            }
            if (confirm && i < buffers.size()) {
                buffers[i]->confirmLf();
            }
        }
    };
    if (reallyUsedLF_ == LocalFactorIndex::PERSONAL_FACTOR) {
        for (std::size_t i = 0; i < factors.size(); ++i) {
            if (factors[i]->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
                clear(*factors[i], i, true);
            }
        }
        const std::int32_t c = getComfortFactorIndex();
        if (within(c, factors.size())) {
            // The comfort factor was not entered: its counters go, its buffer stays unconfirmed.
            clear(*factors[static_cast<std::size_t>(c)], static_cast<std::size_t>(c), false);
        }
    } else if (reallyUsedLF_ == LocalFactorIndex::COMFORT_FACTOR) {
        for (std::size_t i = 0; i < factors.size(); ++i) {
            if (isComfort(factors[i]->getLocalFactorTechnologyIndex())) {
                clear(*factors[i], i, true);
            }
        }
    }
}

void VornLocalFactorMain::confirmSuccessOther(const OptChars& spid) {
    if (!isPersonalFactor()) {
        return;
    }
    bool ok = isMyHomeVux(spid);
    if (!ok) {
        VornCoreEnginePort::of(getEngine()).setPrimaryErrorTransfer(false);
        utils_->getSecondaryLfVerifiedVuxList().push_back(spid ? VornCoreChars::toUtf8(*spid) : std::string());
        VornReturnCode rc = VornReturnCode::VORN_RC_UNKNOWN;
        if (reallyUsedLF_ == LocalFactorIndex::PERSONAL_FACTOR) {
            const auto tmp = getTmpPersonalFactorRecord();
            rc = utils_->secondaryVerifyLocalFactor(tmp ? tmp->getLocalFactorSecret() : std::nullopt,
                                                    getPersonalFactorIndex(), nullptr, nullptr, &getEngine());
        } else if (reallyUsedLF_ == LocalFactorIndex::COMFORT_FACTOR) {
            const auto tmp = getTmpComfortFactorRecord();
            rc = utils_->secondaryVerifyLocalFactor(tmp ? tmp->getLocalFactorSecret() : std::nullopt,
                                                    getComfortFactorIndex(), nullptr, nullptr, &getEngine());
        }
        ok = rc == VornReturnCode::VORN_RC_OK;
    }
    if (!ok) {
        return;
    }
    Lock guard = lock();
    const LfRecords factors = getCurrentLfRecord();
    auto clearAll = [](VornLocalFactorBaseRecord& factor, bool others) {
        for (const auto& provider : factor.getSpRecordList()) {
            VornLocalFactorTimeLock& stored = lockOf(*provider);
            stored.clearSpFailureCount();
            stored.setLastAttempTime(-1);
            if (others) {
                stored.clearOtherSpFailureCount();
            }
        }
    };
    if (reallyUsedLF_ == LocalFactorIndex::PERSONAL_FACTOR) {
        for (const auto& factor : factors) {
            if (factor->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
                clearAll(*factor, true);
            }
        }
        const std::int32_t c = getComfortFactorIndex();
        if (within(c, factors.size())) {
            clearAll(*factors[static_cast<std::size_t>(c)], true);
        }
    } else if (reallyUsedLF_ == LocalFactorIndex::COMFORT_FACTOR) {
        for (const auto& factor : factors) {
            if (isComfort(factor->getLocalFactorTechnologyIndex())) {
                clearAll(*factor, false);
            }
        }
    }
}

std::shared_ptr<VornCoreActionRecord> VornLocalFactorMain::getLfConfirmation() {
    Lock guard = lock();
    auto& events = store_.getEvent();
    if (events.empty() || update_->isNewerVorn()) {
        return nullptr;
    }
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO);
    record->setAction(VornObjectMethod::VOM_CONFIRM_LF_SYNCHRONIZATION);
    bool added = false;
    for (const auto& event : events) {
        if (event && !event->isConfirmed() && event->getType() == VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC) {
            record->addSyncConfirmation(event->getId(), event->getTimeStamp());
            event->setConfirmed(true);
            added = true;
        }
    }
    return added ? record : nullptr;
}

std::shared_ptr<VornCoreActionRecord> VornLocalFactorMain::getLfReconfirmation(VornCoreEventRecord& event) {
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO);
    record->setAction(VornObjectMethod::VOM_CONFIRM_LF_SYNCHRONIZATION);
    record->addSyncConfirmation(event.getId(), event.getTimeStamp());
    Lock guard = lock();
    event.setConfirmed(true);
    return record;
}

}  // namespace vorn
