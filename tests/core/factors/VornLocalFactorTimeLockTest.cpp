#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "CoreTestSupport.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"

namespace vorn {
namespace {

using test::chars;
using test::ClockScope;
using test::expectUnsupported;

constexpr std::int64_t t0 = 1'600'000'000'000;
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMaxLong = std::numeric_limits<std::int64_t>::max();

// Checks a lock of its own: no home server.
bool locked(VornLocalFactorTimeLock& lock, bool countOneLess = false) {
    static const VornLocalFactorBaseRecord noFactor;
    return lock.isLocked(countOneLess, noFactor, chars("sp"), std::nullopt, false);
}

TEST(LocalFactorTimeLock, TheWorkedExampleDoublesPerFailureAndSumsBundlesThatArriveTogether) {
    ClockScope clock(t0);
    VornLocalFactorTimeLock lock;
    EXPECT_FALSE(locked(lock));
    EXPECT_EQ(lock.getUnlockRemainingTime(), 0);

    lock.setImplicitFailure();
    EXPECT_EQ(lock.getLastAttempTime(), t0);
    clock.clock().set(t0 + 10000);
    EXPECT_TRUE(locked(lock));
    EXPECT_EQ(lock.getBundleLockLimit(), t0 + 3600000);
    EXPECT_EQ(lock.getUnlockRemainingTime(), 3591);

    clock.clock().set(t0 + 3600000);
    EXPECT_FALSE(locked(lock));
    EXPECT_EQ(lock.getUnlockRemainingTime(), 1);  // ends now: still reported as one second

    clock.clock().set(t0 + 4000000);
    lock.setImplicitFailure();  // the series keeps its first time
    EXPECT_EQ(lock.getLastAttempTime(), t0);
    EXPECT_TRUE(locked(lock));
    EXPECT_EQ(lock.getBundleLockLimit(), t0 + 7200000);

    VornLocalFactorTimeLock third = lock;
    clock.clock().set(t0 + 7300000);
    third.incrementSpFailureCount();
    EXPECT_TRUE(locked(third));
    EXPECT_EQ(third.getBundleLockLimit(), t0 + 4 * 3600000LL);
    clock.clock().set(t0 + 4 * 3600000LL);
    third.incrementSpFailureCount();
    EXPECT_TRUE(locked(third));
    EXPECT_EQ(third.getBundleLockLimit(), t0 + 8 * 3600000LL);

    // Two failures that arrive in one step count both newest windows.
    lock.setSpFailureCount(4);
    EXPECT_TRUE(locked(lock));
    EXPECT_EQ(lock.getBundleLockLimit(), t0 + 43200000);

    // A success clears the series; the lock that runs stays until its end.
    lock.clearSpFailureCount();
    lock.setLastAttempTime(-1);
    EXPECT_TRUE(locked(lock));
    clock.clock().set(t0 + 43200000);
    EXPECT_FALSE(locked(lock));
    EXPECT_EQ(lock.getLastSpFailureCount(), 0);
    EXPECT_EQ(lock.getBundleLockLimit(), t0 + 43200000);
}

TEST(LocalFactorTimeLock, ABundleOfThreeLocksAtTheThirdSixthAndNinthFailure) {
    ClockScope clock(t0);
    VornLocalFactorTimeLock lock;
    lock.createTimeLock(60, 3);
    struct Step {
        std::int64_t at;
        bool locked;
        std::int64_t limit;
    };
    const std::int64_t first = t0 + 1;  // the series' first failure
    const std::vector<Step> steps = {
        {first, false, -1},
        {t0 + 2, false, -1},
        {t0 + 3, true, first + 60000},
        {t0 + 61000, false, first + 60000},
        {t0 + 61001, false, first + 60000},
        {t0 + 61002, true, first + 120000},
        {t0 + 121000, false, first + 120000},
        {t0 + 121001, false, first + 120000},
        {t0 + 121002, true, first + 240000},
    };
    for (std::size_t n = 0; n < steps.size(); ++n) {
        SCOPED_TRACE("failure " + std::to_string(n + 1));
        clock.clock().set(steps[n].at);
        lock.setImplicitFailure();
        EXPECT_EQ(locked(lock), steps[n].locked);
        EXPECT_EQ(lock.getBundleLockLimit(), steps[n].limit);
    }
    EXPECT_EQ(lock.getLastAttempTime(), first);
}

TEST(LocalFactorTimeLock, ABundleOfTwoKeepsCountingAnUnfinishedBundle) {
    ClockScope clock(t0);
    VornLocalFactorTimeLock lock;
    lock.createTimeLock(3600, 2);
    lock.setImplicitFailure();
    EXPECT_FALSE(locked(lock));
    EXPECT_EQ(lock.getLastSpFailureCount(), 0);
    lock.setImplicitFailure();
    EXPECT_TRUE(locked(lock));
    EXPECT_EQ(lock.getBundleLockLimit(), t0 + 3600000);
}

TEST(LocalFactorTimeLock, AFailureCountedWhileALockRunsDoesNotEndItEarly) {
    ClockScope clock(t0);
    VornLocalFactorTimeLock lock;
    lock.createTimeLock(3600, 2);
    lock.setImplicitFailure();
    lock.setImplicitFailure();
    ASSERT_TRUE(locked(lock));
    const std::int64_t limit = lock.getBundleLockLimit();
    ASSERT_EQ(limit, t0 + 3600000);
    // A third attempt during the lock starts a bundle of its own: the lock runs on.
    for (const std::int64_t at : {t0 + 100000, t0 + 3599999}) {
        clock.clock().set(at);
        lock.setImplicitFailure();
        EXPECT_TRUE(locked(lock)) << at;
        EXPECT_TRUE(locked(lock, true)) << at;
        EXPECT_EQ(lock.getBundleLockLimit(), limit) << at;
        EXPECT_GT(lock.getUnlockRemainingTime(), 0) << at;
    }
    clock.clock().set(limit);
    EXPECT_TRUE(locked(lock));  // the fourth failure completed the second bundle
    EXPECT_GT(lock.getBundleLockLimit(), limit);
}

TEST(LocalFactorTimeLock, AnAttemptCountedInAdvanceCanBeLeftOut) {
    ClockScope clock(t0);
    VornLocalFactorTimeLock lock;
    lock.setImplicitFailure();
    EXPECT_FALSE(locked(lock, true));
}

TEST(LocalFactorTimeLock, NoDelayOrBundleBelowOneEverSwitchesTheLockOff) {
    struct Case {
        std::string name;
        std::int32_t delay;
        std::int32_t count;
        std::int32_t wantDelay;
        std::int32_t wantCount;
    };
    const std::vector<Case> cases = {
        {"zero and negative", 0, -5, 3600, 1},
        {"negative delay", -1, 3, 3600, 3},
        {"minimum values", std::numeric_limits<std::int32_t>::min(), 0, 3600, 1},
        {"kept", 120, 3, 120, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VornLocalFactorTimeLock direct;
        direct.createTimeLock(c.delay, c.count);
        EXPECT_EQ(direct.getLockDelay(), c.wantDelay);
        EXPECT_EQ(direct.getLockBundleCount(), c.wantCount);

        VornCoreExtObjectProfile profile;
        profile.setLfLockDelay(c.delay);
        profile.setLfLockBundleCount(c.count);
        VornLocalFactorTimeLock fromProfile;
        fromProfile.createTimeLock(&profile);
        EXPECT_EQ(fromProfile.getLockDelay(), c.wantDelay);
        EXPECT_EQ(fromProfile.getLockBundleCount(), c.wantCount);

        MappedObject stored(VornLocalFactorTimeLock{});
        stored.add("lockDelay", c.delay);
        stored.add("lockBundleCount", c.count);
        const auto read = stored.get<VornLocalFactorTimeLock>();
        EXPECT_EQ(read.getLockDelay(), c.wantDelay);
        EXPECT_EQ(read.getLockBundleCount(), c.wantCount);
    }
    VornLocalFactorTimeLock none;
    none.createTimeLock(nullptr);
    EXPECT_EQ(none.getLockDelay(), 3600);
}

TEST(LocalFactorTimeLock, CountsSumsAndTheLockEndSaturateInsteadOfWrapping) {
    ClockScope clock(t0);
    VornLocalFactorTimeLock lock;
    lock.setSpFailureCount(kMaxInt);
    lock.incrementSpFailureCount();
    lock.setOtherSpFailureCount(kMaxInt);
    lock.incrementOtherSpFailureCount();
    EXPECT_EQ(lock.getSpFailureCount(), kMaxInt);
    EXPECT_EQ(lock.getOtherSpFailureCount(), kMaxInt);
    lock.setLastAttempTime(t0);
    EXPECT_TRUE(locked(lock));
    EXPECT_EQ(lock.getBundleLockLimit(), kMaxLong);
    EXPECT_EQ(lock.getLastSpFailureCount(), kMaxInt);
    EXPECT_EQ(lock.getUnlockRemainingTime(), kMaxInt);
    clock.clock().set(kMaxLong - 1);
    EXPECT_TRUE(locked(lock));

    // A lock that ends in millions of years still reports the largest count, never a negative one.
    VornLocalFactorTimeLock far;
    far.setSpFailureCount(41);
    far.setLastAttempTime(t0);
    clock.clock().set(t0);
    EXPECT_TRUE(locked(far));
    EXPECT_EQ(far.getUnlockRemainingTime(), kMaxInt);

    // Times far apart: the difference itself would not fit.
    clock.clock().set(std::numeric_limits<std::int64_t>::min() + 5);
    EXPECT_EQ(lock.getUnlockRemainingTime(), kMaxInt);
    clock.clock().set(t0);
    EXPECT_EQ(VornLocalFactorTimeLock().getUnlockRemainingTime(), 0);
}

TEST(LocalFactorTimeLock, TheHomeServersLockSetsTheParameters) {
    ClockScope clock(t0);
    VornLocalFactorBaseRecord factor;
    auto home = std::make_shared<VornLocalFactorProviderRecord>();
    home->setSpid(chars("home"));
    auto homeLock = std::make_shared<VornLocalFactorTimeLock>();
    homeLock->createTimeLock(60, 2);
    home->setTimeLock(homeLock);
    factor.getSpRecordList().push_back(home);

    VornLocalFactorTimeLock other;
    EXPECT_EQ(other.getLockDelay(factor, chars("other"), chars("home"), false), 60);
    EXPECT_EQ(other.getLockBundleCount(factor, chars("other"), chars("home"), false), 2);
    EXPECT_EQ(other.getLockDelay(factor, chars("other"), std::nullopt, false), 3600);
    other.setImplicitFailure();
    other.setImplicitFailure();
    EXPECT_TRUE(other.isLocked(false, factor, chars("other"), chars("home"), false));
    EXPECT_EQ(other.getBundleLockLimit(), t0 + 60000);

    const VornLocalFactorBaseRecord withoutHome;
    VornLocalFactorTimeLock lock;
    expectUnsupported([&] { lock.isLocked(false, withoutHome, chars("other"), chars("home"), false); });
    EXPECT_FALSE(lock.isLocked(false, withoutHome, chars("other"), chars("home"), true));
    EXPECT_FALSE(lock.isLocked(false, withoutHome, chars("home"), chars("home"), false));
}

TEST(LocalFactorTimeLock, EveryValueSurvivesItsStoredForm) {
    VornLocalFactorTimeLock lock;
    MappedObject stored(lock);
    stored.add("attempTimeBuffer", std::int64_t{77});
    stored.add("bundleLockLimit", std::int64_t{99});
    stored.add("lastSpFailureCount", 4);
    const auto read = Serializer::deserialize<VornLocalFactorTimeLock>(Serializer::serialize(stored.get<VornLocalFactorTimeLock>()));
    EXPECT_EQ(read.getAttempTimeBuffer(), 77);
    EXPECT_EQ(read.getBundleLockLimit(), 99);
    EXPECT_EQ(read.getLastSpFailureCount(), 4);
    EXPECT_EQ(read.getLastAttempTime(), -1);
}

}  // namespace
}  // namespace vorn
