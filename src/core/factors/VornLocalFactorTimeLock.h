#pragma once

#include <cstdint>

#include "core/VornCoreChars.h"
#include "foundation/records/Mapable.h"

namespace vorn {

class VornCoreExtObjectProfile;
class VornLocalFactorBaseRecord;

// The failure counters and the doubling lock of one local factor at one
// server, stored in the factor's provider record for that server; the
// manager also keeps one per factor for the run. Every completed bundle of
// failures doubles the lock, counted from the first failure of the series.
//
// Counters stop at the largest 32-bit value, sums are taken in 64 bits and
// the lock end stops at the largest 64-bit value, so no count or time wraps
// into a lock that is already over. A delay or bundle count below 1, from a
// profile, a received record or a stored file, is taken as 3600 s and 1.
class VornLocalFactorTimeLock : public Mapable {
public:
    static constexpr std::int32_t DEFAULT_LOCK_DELAY = 3600;
    static constexpr std::int32_t DEFAULT_BUNDLE_COUNT = 1;

    // Lock delay (seconds) and bundle count; values below 1 give the defaults.
    void createTimeLock(std::int32_t lockDelay, std::int32_t bundleCount);
    // The management object's settings; no profile gives the defaults.
    void createTimeLock(const VornCoreExtObjectProfile* profile);

    // Counts one attempt as failed in advance; the first one also notes the time.
    void setImplicitFailure();

    // Whether the factor is locked now. Not a pure read: it records the total
    // it has seen and may move the lock's end later. With a home server the
    // home server's lock parameters apply; a factor without a provider record
    // for it raises "unsupported feature" unless `tolerant` or the checked
    // server is the home server.
    bool isLocked(bool countOneLess, const VornLocalFactorBaseRecord& factorRecord, const OptChars& currentSpid,
                  const OptChars& homeSpid, bool tolerant);
    std::int32_t getLockDelay(const VornLocalFactorBaseRecord& factorRecord, const OptChars& currentSpid,
                              const OptChars& homeSpid, bool tolerant) const;
    std::int32_t getLockBundleCount(const VornLocalFactorBaseRecord& factorRecord, const OptChars& currentSpid,
                                    const OptChars& homeSpid, bool tolerant) const;
    std::int32_t getLockDelay() const { return lockDelay_; }
    std::int32_t getLockBundleCount() const { return lockBundleCount_; }

    // Whole seconds until the lock ends, plus 1; 0 when it has ended or was never set.
    std::int32_t getUnlockRemainingTime() const;

    std::int32_t getSpFailureCount() const { return spFailureCount_; }
    void setSpFailureCount(std::int32_t count) { spFailureCount_ = count; }
    void incrementSpFailureCount();
    void clearSpFailureCount() { spFailureCount_ = 0; }
    std::int32_t getOtherSpFailureCount() const { return otherSpFailureCount_; }
    void setOtherSpFailureCount(std::int32_t count) { otherSpFailureCount_ = count; }
    void incrementOtherSpFailureCount();
    void clearOtherSpFailureCount() { otherSpFailureCount_ = 0; }
    std::int32_t getLastSpFailureCount() const { return lastSpFailureCount_; }
    // UTC milliseconds of the series' first failure; negative for none.
    std::int64_t getLastAttempTime() const { return lastAttempTime_; }
    void setLastAttempTime(std::int64_t time) { lastAttempTime_ = time; }
    std::int64_t getAttempTimeBuffer() const { return attempTimeBuffer_; }
    // UTC milliseconds at which the current lock ends; negative for none.
    std::int64_t getBundleLockLimit() const { return bundleLockLimit_; }

    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;

private:
    const VornLocalFactorTimeLock& applying(const VornLocalFactorBaseRecord& factorRecord, const OptChars& currentSpid,
                                            const OptChars& homeSpid, bool tolerant) const;

    std::int32_t spFailureCount_ = 0;
    std::int32_t lastSpFailureCount_ = 0;
    std::int32_t otherSpFailureCount_ = 0;
    std::int64_t lastAttempTime_ = -1;
    std::int64_t attempTimeBuffer_ = -1;
    std::int64_t bundleLockLimit_ = -1;
    std::int32_t lockDelay_ = DEFAULT_LOCK_DELAY;
    std::int32_t lockBundleCount_ = DEFAULT_BUNDLE_COUNT;
};

}  // namespace vorn
