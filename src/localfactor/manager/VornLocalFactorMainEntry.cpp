// VornLocalFactorMain: the time locks, the buffered entries and the dialogs that ask for a factor.

#include "localfactor/manager/VornLocalFactorMain.h"

#include <algorithm>
#include <limits>

#include "core/records/VornCoreExtObjectProfile.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "localfactor/manager/VornLocalFactorMainInternal.h"

namespace vorn {

using namespace localfactor_main_detail;

// ---------------------------------------------------------------- time locks and buffer

bool VornLocalFactorMain::isLfLockedDual(const OptChars& spid1, const OptChars& spid2, std::int32_t lfIndex) {
    if (getPersonalFactorIndex() == NOT_FOUND) {
        return false;
    }
    const auto tmp = getTmpRecordAt(lfIndex);
    if (tmp && tmp->isMultiUse()) {
        return false;
    }
    const auto record = getLfRecordAt(lfIndex);
    if (!record) {
        return false;
    }
    Lock guard = lock();
    std::shared_ptr<Provider> first;
    std::shared_ptr<Provider> second;
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spid1) {
            first = provider;
        }
        if (spid2 && provider->getSpid() == spid2) {
            second = provider;
        }
    }
    const OptChars home = requireMemoryRecord().getHomeSpid();
    if (first && second) {
        const bool a = lockOf(*first).isLocked(implicitFailureCounted_, *record, spid1, home, false);
        const bool b = lockOf(*second).isLocked(implicitFailureCounted_, *record, spid2, home, false);
        return a || b;
    }
    const auto only = first ? first : second;
    if (!only) {
        return false;
    }
    // One lock found: it is checked against the run's verification server.
    return lockOf(*only).isLocked(implicitFailureCounted_, *record, getEngine().getSpidLf(), home, false);
}

bool VornLocalFactorMain::isLfLockedByAnySp() {
    if (getCurrentLfRecord().empty() || getPersonalFactorIndex() == NOT_FOUND) {
        return false;
    }
    std::shared_ptr<VornLocalFactorTimeLock> shown;
    bool anyLocked = false;
    {
        Lock guard = lock();
        const OptChars home = requireMemoryRecord().getHomeSpid();
        const OptChars spid = getEngine().getSpidLf();
        for (const auto& record : requireMemoryRecord().getLFRecord()) {
            if (record->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
                continue;
            }
            bool locked = false;
            for (const auto& provider : record->getSpRecordList()) {
                if (lockOf(*provider).isLocked(implicitFailureCounted_, *record, spid, home, true)) {
                    locked = true;
                    break;
                }
            }
            if (locked) {
                shown = getMaxTimeLock(record->getSpRecordList());
                anyLocked = true;
                break;
            }
        }
        if (!anyLocked) {
            return false;
        }
    }
    io_.displayLockedLF(shown);
    return true;
}

std::shared_ptr<VornLocalFactorTimeLock> VornLocalFactorMain::getMaxTimeLock(
    const std::vector<std::shared_ptr<VornLocalFactorProviderRecord>>& records) {
    std::shared_ptr<VornLocalFactorTimeLock> best;
    std::int32_t longest = std::numeric_limits<std::int32_t>::min();
    for (const auto& provider : records) {
        const auto& timeLock = provider->getTimeLock();
        if (!timeLock) {
            continue;
        }
        const std::int32_t remaining = timeLock->getUnlockRemainingTime();
        if (remaining > 0 && remaining > longest) {
            best = timeLock;
            longest = remaining;
        }
    }
    return best;
}

void VornLocalFactorMain::displayLfIsLocked(const OptChars& spid, std::int32_t lfIndex) {
    auto shown = std::make_shared<VornLocalFactorTimeLock>();
    if (const auto record = getLfRecordAt(lfIndex)) {
        Lock guard = lock();
        for (const auto& provider : record->getSpRecordList()) {
            if (provider->getSpid() == spid) {
                if (provider->getTimeLock()) {
                    shown = provider->getTimeLock();
                }
                break;
            }
        }
    }
    io_.displayLockedLF(shown);
}

void VornLocalFactorMain::displayLfIsLocked(const OptChars& spid1, const OptChars& spid2, std::int32_t lfIndex) {
    std::shared_ptr<VornLocalFactorTimeLock> first;
    std::shared_ptr<VornLocalFactorTimeLock> second;
    bool found1 = false;
    bool found2 = false;
    if (const auto record = getLfRecordAt(lfIndex)) {
        Lock guard = lock();
        for (const auto& provider : record->getSpRecordList()) {
            if (!found1 && provider->getSpid() == spid1) {
                first = provider->getTimeLock();
                found1 = true;
            }
            if (!found2 && provider->getSpid() == spid2) {
                second = provider->getTimeLock();
                found2 = true;
            }
        }
    }
    auto remaining = [](const std::shared_ptr<VornLocalFactorTimeLock>& l) {
        const std::int32_t r = l ? l->getUnlockRemainingTime() : 0;
        return r > 0 ? r : -1;
    };
    if (!found1 && !found2) {
        io_.displayLockedLF(nullptr);
        return;
    }
    io_.displayLockedLF(remaining(first) < remaining(second) ? second : first);
}

std::shared_ptr<VornLocalFactorTimeLock> VornLocalFactorMain::getNewTimeLock(const VornLocalFactorBaseRecord& lfRecord,
                                                                             const VornCoreIdRecord& idRecord) {
    const std::int32_t k = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                       VornObjectMethod::VOM_INIT, &idRecord);
    auto timeLock = std::make_shared<VornLocalFactorTimeLock>();
    timeLock->createTimeLock(idRecord.getExtObjectProfile(k).get());
    std::int32_t maxFailures = 0;
    std::int64_t earliest = -1;
    Lock guard = lock();
    for (const auto& provider : lfRecord.getSpRecordList()) {
        const auto& other = provider->getTimeLock();
        if (!other) {
            continue;
        }
        maxFailures = std::max(maxFailures, other->getSpFailureCount());
        const std::int64_t attempt = other->getLastAttempTime();
        if (attempt > 0 && (earliest < 0 || earliest > attempt)) {
            earliest = attempt;
        }
    }
    timeLock->setOtherSpFailureCount(maxFailures);
    timeLock->setLastAttempTime(earliest);
    return timeLock;
}

void VornLocalFactorMain::mergeTimeLock(const TimeLocks& locks, const OptChars& spid, LocalFactorIndex used) {
    for (std::size_t i = 0; i < timeLock_.size() && i < locks.size(); ++i) {
        if (!locks[i]) {
            continue;
        }
        VornLocalFactorTimeLock& working = *timeLock_[i];
        const std::int64_t attempt = locks[i]->getLastAttempTime();
        if (attempt > 0 && (working.getLastAttempTime() < 0 || working.getLastAttempTime() > attempt)) {
            working.setLastAttempTime(attempt);
        }
        const std::int32_t failures = locks[i]->getSpFailureCount();
        if (failures > 0 && failures > working.getSpFailureCount()) {
            working.setSpFailureCount(failures);
        }
    }
    if (spid) {
        addSxSpid(spid);
    }
    if (used == LocalFactorIndex::PERSONAL_FACTOR || used == LocalFactorIndex::COMFORT_FACTOR) {
        reallyUsedLF_ = used;
    }
}

void VornLocalFactorMain::mergeTimeLock(VornCoreLocalFactorPort& other) {
    auto* nested = dynamic_cast<VornLocalFactorMain*>(&other);
    if (nested != nullptr && nested != this) {
        mergeTimeLock(nested->getTimeLock(), std::nullopt, nested->getReallyUsedLF());
    }
}

void VornLocalFactorMain::setLocalFactorBufferMultiuse(std::int32_t position) {
    if (const auto tmp = getTmpRecordAt(position)) {
        tmp->setMultiUse(true);
    }
}

void VornLocalFactorMain::resetLocalFactorBufferMultiuse(std::int32_t position) {
    if (const auto tmp = getTmpRecordAt(position)) {
        tmp->setMultiUse(false);
    }
}

void VornLocalFactorMain::cleanLocalFactorBufferMultiuse() {
    for (const auto& tmp : getCurrentTmpLfRecord()) {
        tmp->setMultiUse(false);
    }
}

void VornLocalFactorMain::cleanCurrentTmpLfRecord() {
    for (const auto& tmp : getCurrentTmpLfRecord()) {
        tmp->resetLocalFactorSecret();
    }
}

bool VornLocalFactorMain::isPfMultiuse() {
    const std::int32_t pf = getPersonalFactorIndex();
    if (getCurrentTmpLfRecord().empty() || pf == NOT_FOUND) {
        return false;
    }
    const auto tmp = getTmpRecordAt(pf);
    return tmp && tmp->isMultiUse();
}

std::shared_ptr<VornLocalFactorBaseRecord> VornLocalFactorMain::bufferedFactor(std::int32_t lfIndex) {
    // Without a personal factor nothing is buffered, the comfort factor included.
    return getPersonalFactorIndex() == NOT_FOUND ? nullptr : getLfRecordAt(lfIndex);
}

std::int32_t VornLocalFactorMain::getLocalFactorBufferTime(std::int32_t lfIndex) {
    const auto record = bufferedFactor(lfIndex);
    if (!record) {
        return 0;
    }
    Lock guard = lock();
    std::int32_t shortest = std::numeric_limits<std::int32_t>::max();
    for (const auto& provider : record->getSpRecordList()) {
        shortest = std::min(shortest, provider->getLocalFactorBufferTime());
    }
    return shortest == std::numeric_limits<std::int32_t>::max() ? 0 : shortest;
}

std::int32_t VornLocalFactorMain::getLocalFactorBufferTime(std::int32_t lfIndex, const OptChars& spid) {
    const auto record = bufferedFactor(lfIndex);
    if (!record) {
        return 0;
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spid) {
            return provider->getLocalFactorBufferTime();
        }
    }
    return 0;
}

// ---------------------------------------------------------------- the user-interface calls

// A dialog that gave no answer at all (a board that could not be stored, say)
// is a factor the user did not give.
std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::orRefused(
    std::shared_ptr<VornLocalFactorExchange> exchange) {
    if (exchange) {
        return exchange;
    }
    auto refused = std::make_shared<VornLocalFactorExchange>();
    refused->setReturnCode(VornReturnCode::VORN_RC_NAU);
    return refused;
}

void VornLocalFactorMain::implicitFailure(std::int32_t position) {
    if (position < 0) {
        return;
    }
    const auto p = static_cast<std::size_t>(position);
    if (p < timeLock_.size()) {
        timeLock_[p]->setImplicitFailure();
        return;
    }
    while (timeLock_.size() < p) {
        timeLock_.push_back(std::make_shared<VornLocalFactorTimeLock>());
    }
    auto counted = std::make_shared<VornLocalFactorTimeLock>();
    counted->setImplicitFailure();
    timeLock_.push_back(std::move(counted));
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::getNewPersonalFactor() {
    return orRefused(io_.getNewPersonalFactor(localSecurityProfile_, lfUserIndex_));
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::getPersonalFactor(
    const std::shared_ptr<VornLocalFactorBaseRecord>& record, std::int32_t lfIndex) {
    auto exchange = orRefused(io_.getPersonalFactor(record, lfUserIndex_));
    if (exchange->getReturnCode() != VornReturnCode::VORN_RC_OK) {
        return exchange;
    }
    reallyUsedLF_ = LocalFactorIndex::PERSONAL_FACTOR;
    implicitFailure(lfIndex);
    return exchange;
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::getComfortFactor(
    const std::shared_ptr<VornLocalFactorBaseRecord>& comfortRecord,
    const std::shared_ptr<VornLocalFactorBaseRecord>& personalRecord, std::int32_t comfortIndex,
    std::int32_t personalIndex) {
    auto exchange = orRefused(io_.getComfortFactor(comfortRecord, personalRecord, lfUserIndex_));
    if (exchange->getReturnCode() != VornReturnCode::VORN_RC_OK) {
        return exchange;
    }
    if (exchange->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
        reallyUsedLF_ = LocalFactorIndex::PERSONAL_FACTOR;
        implicitFailure(personalIndex);
    } else {
        reallyUsedLF_ = LocalFactorIndex::COMFORT_FACTOR;
        implicitFailure(comfortIndex);
    }
    return exchange;
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::getNewComfortFactor(
    const std::vector<LocalFactorTechnology>& technologies) {
    return orRefused(io_.getNewComfortFactor(technologies, localSecurityProfile_, lfUserIndex_));
}

std::vector<LocalFactorTechnology> VornLocalFactorMain::getAvailableComfortFactorTechnology() {
    return io_.getAvailableComfortFactorTechnology(lfUserIndex_);
}

bool VornLocalFactorMain::isBtDeviceVisible() { return io_.isBtDeviceVisible(lfUserIndex_); }

bool VornLocalFactorMain::displayLfMergeConfirmation(const std::optional<std::string>& first,
                                                     const std::optional<std::string>& second) {
    return io_.displayLfMergeConfirmation(first, second, lfUserIndex_);
}

void VornLocalFactorMain::displayLfMissingReplica(const std::vector<std::string>& spids) {
    io_.displayLfMissingReplica(spids);
}

void VornLocalFactorMain::displayLfCommunicationProblem(const std::vector<std::string>& spids) {
    io_.displayLfCommunicationProblem(spids);
}

std::shared_ptr<VornLocalFactorBackupData> VornLocalFactorMain::getLocalFactorKeyboardData(
    const std::optional<std::string>& boardId) {
    return io_.getLocalFactorBackupData(boardId);
}

bool VornLocalFactorMain::setLocalFactorKeyBoardData(const std::shared_ptr<VornLocalFactorBackupData>& data) {
    return io_.setLocalFactorBackupData(data);
}

}  // namespace vorn
