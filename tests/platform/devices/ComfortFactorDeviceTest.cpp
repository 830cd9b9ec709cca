/*
 * Checks how biometric results become verdicts and how the headless and scripted devices answer.
 * The static mapping is tested by itself with a table of statuses. The devices are then asked
 * directly and through the shared ComfortFactorDevice slot, which falls back to a headless device
 * when it is cleared. A test that installs a device has to clear the slot again, because it
 * outlives the test.
 */
#include <gtest/gtest.h>

#include "platform/devices/ComfortFactorDevice.h"
#include "platform/devices/HeadlessComfortFactorDevice.h"
#include "platform/interfaces/ITouchId.h"
#include "platform/devices/ScriptedComfortFactorDevice.h"

namespace vorn {
namespace {

using Verdict = ComfortFactorDevice::Verdict;
using Tech = LocalFactorTechnology;

TEST(ComfortFactorDevice, TouchIdStatusesMapToVerdictsAndOnlyOnePasses) {
    struct Row {
        std::optional<std::int32_t> status;
        Verdict verdict;
    };
    // Besides the statuses of a finished prompt, the table holds a missing status, the still-open
    // one and two numbers outside the named set, 2 and -4. These must not pass, so an unexpected
    // value from the native side cannot count as a successful check.
    const Row rows[] = {
        {ITouchId::STATUS_AUTHENTICATED, Verdict::PASSED},  {ITouchId::STATUS_FAILED, Verdict::FAILED},
        {ITouchId::STATUS_CANCELLED, Verdict::CANCELLED},   {ITouchId::STATUS_FALLBACK, Verdict::CANCELLED},
        {ITouchId::STATUS_OTHER_FAILURE, Verdict::NOT_AVAILABLE}, {std::nullopt, Verdict::NOT_AVAILABLE},
        {ITouchId::STATUS_OPEN, Verdict::NOT_AVAILABLE},    {2, Verdict::NOT_AVAILABLE},
        {-4, Verdict::NOT_AVAILABLE},
    };
    for (const Row& row : rows) {
        // 999 only labels the row without a status in failure output; it is not passed to the
        // mapping.
        SCOPED_TRACE(row.status.value_or(999));
        EXPECT_EQ(ComfortFactorDevice::fromTouchIdStatus(row.status), row.verdict);
    }
}

TEST(ComfortFactorDevice, TheHeadlessDeviceOffersNothing) {
    HeadlessComfortFactorDevice device;
    EXPECT_TRUE(device.getTechnologies().empty());
    for (const Tech t : {Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID}) {
        EXPECT_EQ(device.checkBiometric(t, "reason"), Verdict::NOT_AVAILABLE);
    }
    EXPECT_FALSE(device.readPossessionSecret(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE));
    EXPECT_FALSE(device.readPossessionSecret(Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG));
    EXPECT_FALSE(device.isBtDeviceVisible());
    // Without an installed device the headless one serves.
    ComfortFactorDevice::ref.set(nullptr);
    EXPECT_TRUE(ComfortFactorDevice::get()->getTechnologies().empty());
}

TEST(ComfortFactorDevice, TheScriptedDevicePlaysEachAnswerOnceThenNothingPasses) {
    ScriptedComfortFactorDevice::Script script;
    script.technologies = {Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE};
    // Verdicts are handed out in this order, one for each check, whatever the technology asked
    // for.
    script.verdicts = {Verdict::PASSED, Verdict::FAILED};
    script.secrets = {Bytes{1, 2, 3}};
    script.visible = true;
    auto device = std::make_shared<ScriptedComfortFactorDevice>(script);
    ComfortFactorDevice::ref.set(device);
    EXPECT_EQ(ComfortFactorDevice::get()->getTechnologies(), script.technologies);
    EXPECT_EQ(device->checkBiometric(Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, "first"), Verdict::PASSED);
    EXPECT_EQ(device->checkBiometric(Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, "second"), Verdict::FAILED);
    // Both scripted verdicts are used up by now, so the answer falls to NOT_AVAILABLE instead of
    // repeating the last one.
    EXPECT_EQ(device->checkBiometric(Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, "third"), Verdict::NOT_AVAILABLE);
    // The reason is recorded even for the check that found no verdict left.
    EXPECT_EQ(device->reasons(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(device->readPossessionSecret(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE), (Bytes{1, 2, 3}));
    EXPECT_FALSE(device->readPossessionSecret(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE));
    // The second read returned nothing but still counts, so this is the number of attempts, not of
    // secrets delivered.
    EXPECT_EQ(device->secretReads(), 2);
    EXPECT_TRUE(device->isBtDeviceVisible());
    ComfortFactorDevice::ref.set(nullptr);
}

}  // namespace
}  // namespace vorn
