#include "core/factors/VornLocalFactorTimeLock.h"

#include <cmath>
#include <limits>

#include "core/VornCoreConstants.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/convertors/VornCoreMapping.h"
#include "core/ports/VornCoreSystemIO.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "foundation/records/MappedObject.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

constexpr std::int32_t INT_MAX32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t INT_MAX64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t INT_MIN64 = std::numeric_limits<std::int64_t>::min();

std::int32_t increment(std::int32_t count) { return count < INT_MAX32 ? count + 1 : INT_MAX32; }

std::int32_t narrow(std::int64_t value) {
    if (value > INT_MAX32) {
        return INT_MAX32;
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// A time in milliseconds computed in floating point, cut toward zero and kept
// within the 64-bit range.
std::int64_t truncatedMillis(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 9.2233720368547758e18) {
        return INT_MAX64;
    }
    if (value <= -9.2233720368547758e18) {
        return INT_MIN64;
    }
    return static_cast<std::int64_t>(value);
}

std::int32_t orDefault(std::int32_t value, std::int32_t fallback) { return value > 0 ? value : fallback; }

std::int64_t now() { return VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis(); }

}  // namespace

void VornLocalFactorTimeLock::createTimeLock(std::int32_t lockDelay, std::int32_t bundleCount) {
    lockDelay_ = orDefault(lockDelay, DEFAULT_LOCK_DELAY);
    lockBundleCount_ = orDefault(bundleCount, DEFAULT_BUNDLE_COUNT);
}

void VornLocalFactorTimeLock::createTimeLock(const VornCoreExtObjectProfile* profile) {
    if (profile == nullptr) {
        createTimeLock(DEFAULT_LOCK_DELAY, DEFAULT_BUNDLE_COUNT);
        return;
    }
    createTimeLock(profile->getLfLockDelay(), profile->getLfLockBundleCount());
}

void VornLocalFactorTimeLock::setImplicitFailure() {
    if (lastAttempTime_ < 0) {
        lastAttempTime_ = now();
    }
    incrementSpFailureCount();
}

void VornLocalFactorTimeLock::incrementSpFailureCount() { spFailureCount_ = increment(spFailureCount_); }

void VornLocalFactorTimeLock::incrementOtherSpFailureCount() {
    otherSpFailureCount_ = increment(otherSpFailureCount_);
}

const VornLocalFactorTimeLock& VornLocalFactorTimeLock::applying(const VornLocalFactorBaseRecord& factorRecord,
                                                                 const OptChars& currentSpid,
                                                                 const OptChars& homeSpid, bool tolerant) const {
    if (!homeSpid) {
        return *this;
    }
    // The home server's lock sets delay and bundle count for every server of the factor.
    for (const auto& provider : factorRecord.getSpRecordList()) {
        if (provider && provider->getSpid() == homeSpid) {
            const auto& lock = provider->getTimeLock();
            return lock ? *lock : *this;
        }
    }
    if (tolerant || currentSpid == homeSpid) {
        return *this;
    }
    unsupported();
}

std::int32_t VornLocalFactorTimeLock::getLockDelay(const VornLocalFactorBaseRecord& factorRecord,
                                                   const OptChars& currentSpid, const OptChars& homeSpid,
                                                   bool tolerant) const {
    return applying(factorRecord, currentSpid, homeSpid, tolerant).getLockDelay();
}

std::int32_t VornLocalFactorTimeLock::getLockBundleCount(const VornLocalFactorBaseRecord& factorRecord,
                                                         const OptChars& currentSpid, const OptChars& homeSpid,
                                                         bool tolerant) const {
    return applying(factorRecord, currentSpid, homeSpid, tolerant).getLockBundleCount();
}

bool VornLocalFactorTimeLock::isLocked(bool countOneLess, const VornLocalFactorBaseRecord& factorRecord,
                                       const OptChars& currentSpid, const OptChars& homeSpid, bool tolerant) {
    const VornLocalFactorTimeLock& parameters = applying(factorRecord, currentSpid, homeSpid, tolerant);
    const std::int64_t delay = orDefault(parameters.getLockDelay(), DEFAULT_LOCK_DELAY);
    const std::int64_t bundle = orDefault(parameters.getLockBundleCount(), DEFAULT_BUNDLE_COUNT);
    const std::int64_t time = now();
    if (time < bundleLockLimit_) {
        return true;
    }
    const std::int64_t total =
        std::int64_t{spFailureCount_} + std::int64_t{otherSpFailureCount_} - (countOneLess ? 1 : 0);
    const std::int64_t bundles = total / bundle;
    const std::int64_t rest = total % bundle;
    const std::int64_t fresh = total - lastSpFailureCount_;
    double units = 0;
    if (fresh >= 1) {
        if (bundles == lastSpFailureCount_ / bundle) {
            return false;  // an unfinished bundle is counted again next time
        }
        const std::int64_t completed = (fresh + lastSpFailureCount_ % bundle) / bundle;
        // Beyond 64 windows the older ones no longer change a double's value.
        for (std::int64_t i = 0; i < completed && i < 64; ++i) {
            units += std::pow(2.0, static_cast<double>(bundles - 1 - i));
        }
        units *= static_cast<double>(delay);
        if (lastAttempTime_ < 0) {
            lastAttempTime_ = time;
        }
    } else {
        if (rest >= 1) {
            return false;
        }
        // No failure (or a count below none) locks nothing.
        units = bundles <= 0 ? 0 : static_cast<double>(delay) * std::pow(2.0, static_cast<double>(bundles - 1));
    }
    lastSpFailureCount_ = narrow(total);
    const std::int64_t limit = truncatedMillis(static_cast<double>(lastAttempTime_) +
                                               units * VornCoreConstants::LOCK_DELAY_UNIT_MS);
    if (limit > bundleLockLimit_) {
        bundleLockLimit_ = limit;
    }
    return time < bundleLockLimit_;
}

std::int32_t VornLocalFactorTimeLock::getUnlockRemainingTime() const {
    const std::int64_t time = now();
    // The difference of two 64-bit times, kept within range.
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(bundleLockLimit_, time, &difference)) {
        difference = bundleLockLimit_ > time ? INT_MAX64 : INT_MIN64;
    }
    const std::int64_t seconds = difference / VornCoreConstants::LOCK_DELAY_UNIT_MS;
    if (seconds < 0) {
        return 0;
    }
    return seconds >= INT_MAX32 ? INT_MAX32 : static_cast<std::int32_t>(seconds + 1);
}

void VornLocalFactorTimeLock::map(MappedObject& target) const {
    target.add("spFailureCount", spFailureCount_);
    target.add("lastSpFailureCount", lastSpFailureCount_);
    target.add("otherSpFailureCount", otherSpFailureCount_);
    target.add("lastAttempTime", lastAttempTime_);
    target.add("attempTimeBuffer", attempTimeBuffer_);
    target.add("bundleLockLimit", bundleLockLimit_);
    target.add("lockDelay", lockDelay_);
    target.add("lockBundleCount", lockBundleCount_);
}

void VornLocalFactorTimeLock::unmap(const MappedObject& source) {
    spFailureCount_ = VornCoreMapping::requireInt(source, "spFailureCount", spFailureCount_);
    lastSpFailureCount_ = VornCoreMapping::requireInt(source, "lastSpFailureCount", lastSpFailureCount_);
    otherSpFailureCount_ = VornCoreMapping::requireInt(source, "otherSpFailureCount", otherSpFailureCount_);
    lastAttempTime_ = VornCoreMapping::requireLong(source, "lastAttempTime", lastAttempTime_);
    attempTimeBuffer_ = VornCoreMapping::requireLong(source, "attempTimeBuffer", attempTimeBuffer_);
    bundleLockLimit_ = VornCoreMapping::requireLong(source, "bundleLockLimit", bundleLockLimit_);
    // A stored lock that names no delay or bundle must still lock.
    createTimeLock(VornCoreMapping::requireInt(source, "lockDelay", lockDelay_),
                   VornCoreMapping::requireInt(source, "lockBundleCount", lockBundleCount_));
}

}  // namespace vorn
