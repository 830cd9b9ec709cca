#include <gtest/gtest.h>

#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "env/ComfortFactorFlow.h"
#include "platform/devices/HeadlessComfortFactorDevice.h"
#include "platform/devices/ScriptedComfortFactorDevice.h"

namespace vorn {
namespace {

using Tech = LocalFactorTechnology;
using Verdict = ComfortFactorDevice::Verdict;
using RetCode = VornReturnCode;

std::shared_ptr<VornLocalFactorBaseRecord> factor(Tech technology) {
    auto record = std::make_shared<VornLocalFactorBaseRecord>();
    record->setLocalFactorTechnologyIndex(technology);
    record->setLfDisplayName(std::string("mine"));
    return record;
}

// The personal factor's keyboard: notes each use and answers with a code.
struct Keyboard {
    std::int32_t uses = 0;
    ComfortFactorFlow::PersonalFactor entry() {
        return [this](const std::shared_ptr<VornLocalFactorBaseRecord>&) {
            ++uses;
            auto answer = std::make_shared<VornLocalFactorExchange>();
            answer->setReturnCode(RetCode::VORN_RC_OK);
            answer->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
            answer->setLocalFactorSecret(Bytes{9, 9});
            return answer;
        };
    }
};

TEST(ComfortFactorFlow, BiometricVerdictsBecomeEntries) {
    struct Row {
        Verdict verdict;
        RetCode code;
        bool passed;
        Tech technology;  // of the entry: the keyboard's when the user turned the check down
    };
    const Row rows[] = {
        {Verdict::PASSED, RetCode::VORN_RC_OK, true, Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID},
        {Verdict::FAILED, RetCode::VORN_RC_OK, false, Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID},
        {Verdict::NOT_AVAILABLE, RetCode::VORN_RC_NAU, false, Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID},
        {Verdict::CANCELLED, RetCode::VORN_RC_OK, false, Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.verdict));
        ScriptedComfortFactorDevice::Script script;
        script.technologies = {Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID};
        script.verdicts = {row.verdict};
        auto device = std::make_shared<ScriptedComfortFactorDevice>(script);
        Keyboard keyboard;
        ComfortFactorFlow flow(device, keyboard.entry());
        const auto entry = flow.getComfortFactor(factor(Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID),
                                                 factor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->getReturnCode(), row.code);
        EXPECT_EQ(entry->isBioVerificationOk(), row.passed);
        EXPECT_EQ(entry->getLocalFactorTechnologyIndex(), row.technology);
        EXPECT_EQ(keyboard.uses, row.verdict == Verdict::CANCELLED ? 1 : 0);
        if (row.technology != Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
            EXPECT_FALSE(entry->getLocalFactorSecret());  // a verdict, never a secret
        }
        EXPECT_EQ(device->reasons(), (std::vector<std::string>{"mine"}));
    }
}

TEST(ComfortFactorFlow, APossessionFactorGivesTheDevicesSecretOrThePersonalFactor) {
    ScriptedComfortFactorDevice::Script script;
    script.technologies = {Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE};
    script.secrets = {Bytes{4, 5, 6}};
    auto device = std::make_shared<ScriptedComfortFactorDevice>(script);
    Keyboard keyboard;
    ComfortFactorFlow flow(device, keyboard.entry());
    auto entry = flow.getComfortFactor(factor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE), factor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD));
    EXPECT_EQ(entry->getReturnCode(), RetCode::VORN_RC_OK);
    EXPECT_EQ(entry->getLocalFactorSecret(), (Bytes{4, 5, 6}));
    EXPECT_EQ(keyboard.uses, 0);
    // The device is out of reach: the personal factor serves.
    entry = flow.getComfortFactor(factor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE), factor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD));
    EXPECT_EQ(entry->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    EXPECT_EQ(keyboard.uses, 1);
}

TEST(ComfortFactorFlow, NewComfortFactorsNeedThePassOrTheSecret) {
    ScriptedComfortFactorDevice::Script script;
    script.technologies = {Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG};
    script.verdicts = {Verdict::PASSED, Verdict::FAILED};
    script.secrets = {Bytes{7}};
    auto device = std::make_shared<ScriptedComfortFactorDevice>(script);
    ComfortFactorFlow flow(device, nullptr);
    auto entry = flow.getNewComfortFactor({Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID});
    EXPECT_EQ(entry->getReturnCode(), RetCode::VORN_RC_OK);
    EXPECT_TRUE(entry->isBioVerificationOk());
    EXPECT_TRUE(entry->getIsNew());
    ASSERT_TRUE(entry->getLocalFactorSecret());
    EXPECT_EQ(entry->getLocalFactorSecret()->size(), 4u);
    EXPECT_EQ(flow.getNewComfortFactor({Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID})->getReturnCode(), RetCode::VORN_RC_NAU);
    entry = flow.getNewComfortFactor({Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG});
    EXPECT_EQ(entry->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG);
    EXPECT_EQ(entry->getLocalFactorSecret(), (Bytes{7}));
    EXPECT_EQ(flow.getNewComfortFactor({Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG})->getReturnCode(), RetCode::VORN_RC_NAU);
}

TEST(ComfortFactorFlow, TheBiometricCheckIsTheOneOfTheBiometricTechnologyOffered) {
    auto device = std::make_shared<ScriptedComfortFactorDevice>(ScriptedComfortFactorDevice::Script{
        {Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID},
        {Verdict::FAILED, Verdict::PASSED},
        {},
        false});
    Keyboard keyboard;
    ComfortFactorFlow flow(device, keyboard.entry());
    EXPECT_EQ(flow.checkBiometric("first"), Verdict::FAILED);
    EXPECT_EQ(flow.checkBiometric("second"), Verdict::PASSED);
    EXPECT_EQ(flow.checkBiometric("third"), Verdict::NOT_AVAILABLE);  // the script is used up
    EXPECT_EQ(device->reasons(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(keyboard.uses, 0);

    ComfortFactorFlow withoutBiometrics(
        std::make_shared<ScriptedComfortFactorDevice>(ScriptedComfortFactorDevice::Script{
            {Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE}, {Verdict::PASSED}, {}, true}),
        keyboard.entry());
    EXPECT_EQ(withoutBiometrics.checkBiometric("r"), Verdict::NOT_AVAILABLE);
}

TEST(ComfortFactorFlow, OnTheHeadlessDeviceNothingIsAvailable) {
    Keyboard keyboard;
    ComfortFactorFlow flow(std::make_shared<HeadlessComfortFactorDevice>(), keyboard.entry());
    EXPECT_TRUE(flow.getAvailableComfortFactorTechnology().empty());
    EXPECT_FALSE(flow.isBtDeviceVisible());
    for (const Tech t : {Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID,
                         Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG}) {
        EXPECT_EQ(flow.getNewComfortFactor({t})->getReturnCode(), RetCode::VORN_RC_NAU);
    }
    // A stored comfort factor the device cannot serve: the personal factor is the way.
    const auto entry = flow.getComfortFactor(factor(Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID),
                                             factor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD));
    EXPECT_EQ(entry->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    EXPECT_EQ(keyboard.uses, 1);
}

}  // namespace
}  // namespace vorn
