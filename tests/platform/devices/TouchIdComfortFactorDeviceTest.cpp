/*
 * Checks the comfort factor device that works through the ITouchId interface. A scripted interface
 * is put in the shared ITouchId slot, the device under test finds it there, and a sleeper that
 * never waits records the pauses between polls. The tests follow the path from the reported
 * biometry type to the offered technology, and from the prompt through polling to a verdict.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/interfaces/ScriptedTouchId.h"
#include "platform/devices/TouchIdComfortFactorDevice.h"

namespace vorn {
namespace {

using Verdict = ComfortFactorDevice::Verdict;
using Tech = LocalFactorTechnology;

// Returns at once and keeps the requested waits, so a test can count polls without spending the
// time.
class CountingSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t millis) override { waits.push_back(millis); }
    std::vector<std::int64_t> waits;
};

// Installs a scripted biometric interface for the lifetime of the object.
class TouchScope {
public:
    // Without a script nothing is installed and lookup stays null, which stands for a platform
    // with no native side.
    explicit TouchScope(std::optional<ScriptedTouchId::Script> script) {
        if (script) {
            lookup = std::make_shared<ScriptedTouchIdLookup>(*script);
            ITouchId::ref.set(lookup);
        }
    }
    // Clears the slot even when an ASSERT leaves the test early, so the scripted interface cannot
    // leak into the next row or test.
    ~TouchScope() { ITouchId::ref.set(nullptr); }
    std::shared_ptr<ScriptedTouchIdLookup> lookup;
};

TEST(TouchIdComfortFactorDevice, OffersTheTechnologyItsBiometryTypeNames) {
    struct Row {
        const char* label;
        std::optional<ScriptedTouchId::Script> touch;
        std::vector<Tech> offered;
    };
    // A script gives, in order, whether biometrics are supported, the biometry type, the final
    // status, and how many polls find the prompt still open. Type 7 matches neither known type and
    // must offer nothing, although support is reported.
    const Row rows[] = {
        {"no native side", std::nullopt, {}},
        {"Touch ID", ScriptedTouchId::Script{true, ITouchId::TOUCH_ID, 1, 0}, {Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID}},
        {"Face ID", ScriptedTouchId::Script{true, ITouchId::FACE_ID, 1, 0}, {Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID}},
        {"not supported now", ScriptedTouchId::Script{false, ITouchId::TOUCH_ID, 1, 0}, {}},
        {"an unknown type", ScriptedTouchId::Script{true, 7, 1, 0}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TouchScope scope(row.touch);
        TouchIdComfortFactorDevice device(std::make_shared<CountingSleeper>());
        EXPECT_EQ(device.getTechnologies(), row.offered);
        EXPECT_FALSE(device.isBtDeviceVisible());
        EXPECT_EQ(device.readPossessionSecret(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE), std::nullopt);
    }
}

TEST(TouchIdComfortFactorDevice, ThePromptIsPolledUntilItEndsAndOnlyAuthenticatedPasses) {
    struct Row {
        std::int32_t outcome;
        Verdict verdict;
    };
    // Failure and cancellation stay distinct verdicts, and choosing the fallback counts as
    // cancelling.
    const Row rows[] = {
        {ITouchId::STATUS_AUTHENTICATED, Verdict::PASSED}, {ITouchId::STATUS_FAILED, Verdict::FAILED},
        {ITouchId::STATUS_CANCELLED, Verdict::CANCELLED},  {ITouchId::STATUS_FALLBACK, Verdict::CANCELLED},
        {ITouchId::STATUS_OTHER_FAILURE, Verdict::NOT_AVAILABLE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outcome);
        // The prompt stays open for 3 polls before it reports the outcome of the row.
        TouchScope scope(ScriptedTouchId::Script{true, ITouchId::FACE_ID, row.outcome, 3});
        auto sleeper = std::make_shared<CountingSleeper>();
        TouchIdComfortFactorDevice device(sleeper);
        EXPECT_EQ(device.checkBiometric(Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, "sign in"), row.verdict);
        // One wait of 100 ms for each of the 3 open polls, and none after the final status
        // arrives.
        EXPECT_EQ(sleeper->waits, (std::vector<std::int64_t>{100, 100, 100}));
        // back() on an empty list would be undefined, so this check has to stop the test.
        ASSERT_FALSE(scope.lookup->created().empty());
        // The last object created is the one that prompted, and it was asked exactly once however
        // often it was polled.
        EXPECT_EQ(scope.lookup->created().back()->reasons(), std::vector<std::string>{"sign in"});
    }
}

TEST(TouchIdComfortFactorDevice, APromptThatStaysOpenOrAnotherTechnologyIsNotAvailable) {
    {
        // A million open polls keep the scripted success out of reach, so only the limit can end
        // the wait.
        TouchScope scope(ScriptedTouchId::Script{true, ITouchId::TOUCH_ID, ITouchId::STATUS_AUTHENTICATED, 1'000'000});
        auto sleeper = std::make_shared<CountingSleeper>();
        TouchIdComfortFactorDevice device(sleeper);
        device.setPollLimitMillis(1000);
        EXPECT_EQ(device.checkBiometric(Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, "r"), Verdict::NOT_AVAILABLE);
        // The limit of 1000 ms divided by waits of 100 ms gives 10 waits before the device gives
        // up.
        EXPECT_EQ(sleeper->waits.size(), 10u);
    }
    {
        // The device checks faces: a fingerprint factor is not its to check, and nothing is prompted.
        TouchScope scope(ScriptedTouchId::Script{true, ITouchId::FACE_ID, ITouchId::STATUS_AUTHENTICATED, 0});
        TouchIdComfortFactorDevice device(std::make_shared<CountingSleeper>());
        EXPECT_EQ(device.checkBiometric(Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, "r"), Verdict::NOT_AVAILABLE);
        EXPECT_EQ(device.checkBiometric(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "r"), Verdict::NOT_AVAILABLE);
        // The device may create interface objects just to ask for the biometry type, so the test
        // does not demand that none exist, only that none of them prompted.
        for (const auto& touch : scope.lookup->created()) {
            EXPECT_TRUE(touch->reasons().empty());
        }
    }
    {
        TouchScope scope(std::nullopt);
        TouchIdComfortFactorDevice device(std::make_shared<CountingSleeper>());
        EXPECT_EQ(device.checkBiometric(Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, "r"), Verdict::NOT_AVAILABLE);
    }
}

}  // namespace
}  // namespace vorn
