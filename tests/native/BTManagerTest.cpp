#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptedBluetoothStack.h"
#include "native/BTManager.h"
#include "native/IBluetoothImpl.h"

namespace vorn {
namespace {

using test::ScriptedBluetoothStack;

const Bytes PERIPHERAL_ID{0x6B, 0xA7, 0xB8, 0x10, 0x9D, 0xAD, 0x11, 0xD1, 0x80, 0xB4, 0x00, 0xC0, 0x4F, 0xD4, 0x30, 0xC8};

std::shared_ptr<ScriptedBluetoothStack> stackWithDevices() {
    auto stack = std::make_shared<ScriptedBluetoothStack>();
    stack->peripherals = {{"Band", PERIPHERAL_ID, "6BA7B810-9DAD-11D1-80B4-00C04FD430C8"}};
    stack->accessories = {"SN-1"};
    stack->outputs = {
        {"Speaker", "Phone speaker", "Built-In Speaker"},
        {BTManager::PORT_A2DP, "Headset", "00:11:22:33:44:55-tacl"},
        {BTManager::PORT_HFP, std::nullopt, "AA:BB:CC:DD:EE:FF"},
    };
    return stack;
}

TEST(BTManager, ReportedStatesBecomeStatuses) {
    const struct {
        std::int32_t reported;
        std::int32_t status;
        std::size_t listed;  // records after the report
    } cases[] = {
        {BluetoothStack::STATE_UNKNOWN, 5, 0},
        {BluetoothStack::STATE_RESETTING, 4, 0},
        {BluetoothStack::STATE_UNSUPPORTED, 3, 2},  // audio outputs still listed
        {BluetoothStack::STATE_UNAUTHORIZED, 2, 0},
        {BluetoothStack::STATE_POWERED_OFF, -1, 0},  // nothing listed, not even audio
        {BluetoothStack::STATE_POWERED_ON, 1, 3},
        {99, 0, 0},  // unchanged
    };
    for (const auto& c : cases) {
        auto stack = stackWithDevices();
        IBluetoothImpl bluetooth([stack] { return stack; });
        EXPECT_TRUE(bluetooth.isSupported());
        EXPECT_EQ(bluetooth.getStatus(), 0);
        EXPECT_EQ(bluetooth.getFoundCount(), 0);
        bluetooth.start();
        ASSERT_TRUE(stack->report(c.reported));
        EXPECT_EQ(bluetooth.getStatus(), c.status) << c.reported;
        EXPECT_EQ(static_cast<std::size_t>(bluetooth.getFoundCount()), c.listed) << c.reported;
        EXPECT_EQ(IBluetooth::isRunningStatus(bluetooth.getStatus()), c.status != 2 && c.status != 5);
        bluetooth.stop();
    }
}

TEST(BTManager, TheFoundListGrowsWithDuplicatesAndOutlivesAStop) {
    auto stack = stackWithDevices();
    IBluetoothImpl bluetooth([stack] { return stack; });
    bluetooth.start();
    stack->report(BluetoothStack::STATE_POWERED_ON);
    ASSERT_EQ(bluetooth.getFoundCount(), 3);
    EXPECT_EQ(bluetooth.getFoundDeviceName(0), "Band");
    EXPECT_EQ(bluetooth.getFoundDeviceUUID(0), PERIPHERAL_ID);
    EXPECT_EQ(bluetooth.getFoundDeviceUUIDString(0), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(bluetooth.getFoundDeviceType(0), IBluetooth::TYPE_LE_PERIPHERAL);
    EXPECT_EQ(stack->servicesAsked, std::vector<std::string>{"1800"});
    // The identifier is cut to 17 characters for the address and identity,
    // and kept whole as the identity text.
    EXPECT_EQ(bluetooth.getFoundDeviceName(1), "Headset");
    EXPECT_EQ(bluetooth.getFoundDeviceUUID(1), Bytes({'0', '0', ':', '1', '1', ':', '2', '2', ':', '3', '3', ':',
                                                      '4', '4', ':', '5', '5'}));
    EXPECT_EQ(bluetooth.getFoundDeviceUUIDString(1), "00:11:22:33:44:55-tacl");
    EXPECT_EQ(bluetooth.getFoundDeviceType(1), IBluetooth::TYPE_AUDIO);
    EXPECT_EQ(bluetooth.getFoundDeviceName(2), std::nullopt);

    ASSERT_TRUE(stack->connect());  // an accessory connects: everything is listed again
    EXPECT_EQ(bluetooth.getFoundCount(), 6);
    EXPECT_EQ(bluetooth.getFoundDeviceUUIDString(4), bluetooth.getFoundDeviceUUIDString(1));
    bluetooth.stop();
    EXPECT_FALSE(stack->report(BluetoothStack::STATE_POWERED_ON));  // no reports after the stop
    bluetooth.start();
    EXPECT_EQ(bluetooth.getFoundCount(), 6);
    EXPECT_EQ(bluetooth.getStatus(), 0);
    EXPECT_EQ(stack->opens, 2);
    bluetooth.start();  // started: nothing changes
    EXPECT_EQ(stack->opens, 2);
    EXPECT_EQ(bluetooth.getFoundDeviceUUID(99), Bytes{});
    EXPECT_EQ(bluetooth.getFoundDeviceName(-1), std::nullopt);
}

TEST(BTManager, TheAudioCutAtSeventeenCharacters) {
    const struct {
        const char* uid;
        const char* address;
    } cases[] = {
        {"00:11:22:33:44:55", "00:11:22:33:44:55"},
        {"00:11:22:33:44:55X", "00:11:22:33:44:55"},
        {"short", "short"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const BTDeviceRecord record = BTManager::audioRecord({BTManager::PORT_LE, "n", c.uid});
        EXPECT_EQ(record.address, c.address) << c.uid;
        EXPECT_EQ(record.uuid, Bytes(c.address, c.address + std::string(c.address).size())) << c.uid;
        EXPECT_EQ(record.uuidString, c.uid);
        EXPECT_EQ(record.type, 1);
    }
}

TEST(BTManager, MacAddressHelpers) {
    EXPECT_TRUE(BTManager::isValidMacAddress("00:1a:2B:3c:4D:5e"));
    EXPECT_FALSE(BTManager::isValidMacAddress("00:1a:2B:3c:4D:5"));
    EXPECT_FALSE(BTManager::isValidMacAddress("00-1a-2B-3c-4D-5e"));
    EXPECT_FALSE(BTManager::isValidMacAddress("00:1g:2B:3c:4D:5e"));
    EXPECT_FALSE(BTManager::isValidMacAddress(""));
    EXPECT_EQ(BTManager::getCorrectMacAddress("001A2B3C4D5E"), "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(BTManager::getCorrectMacAddress("001a2b3c4d5e"), "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(BTManager::getCorrectMacAddress("001A2B3C4D5"), std::nullopt);
    EXPECT_EQ(BTManager::getCorrectMacAddress("001A2B3C4D5G"), std::nullopt);
    EXPECT_EQ(BTManager::getCorrectMacAddress("001A2B3C4D5E0"), std::nullopt);
    for (const char* yes : {"0", "9", "a", "F"}) {
        EXPECT_TRUE(BTManager::isHexadecimalNumber(yes)) << yes;
    }
    for (const char* no : {"g", "", "00", ":"}) {
        EXPECT_FALSE(BTManager::isHexadecimalNumber(no)) << no;
    }
}

}  // namespace
}  // namespace vorn
