/*
 * Checks which native interfaces the Linux entry point registers and how the managers behave on
 * top of them. LinuxNatives::factories supplies the factories,
 * VornApplicationStub::registerNatives puts them into the global NativeLookup, and the managers
 * find their native side there. The registered set depends on the settings and on the arguments
 * given to registerNatives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/views/HeadlessWebHost.h"
#include "native/LinuxNatives.h"
#include "platform/devices/ConnectionManager.h"
#include "platform/devices/DeviceManager.h"
#include "platform/interfaces/IBluetooth.h"
#include "platform/interfaces/IQRNativeCalls.h"
#include "platform/interfaces/ITouchId.h"
#include "platform/devices/LocalDeviceManager.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/interfaces/NativeLookup.h"
#include "platform/interfaces/PhotoLibInterface.h"
#include "platform/devices/RSAManager.h"
#include "platform/devices/SafariViewManager.h"

namespace vorn {
namespace {

class LinuxNativesTest : public ::testing::Test {
protected:
    // Forgetting on both sides of a test keeps out what others left behind and leaves nothing for
    // those that follow.
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }
    // Clearing the lookup is not enough, because the managers remember the native side they found;
    // both have to be reset together.
    static void forget() {
        NativeLookup::clear();
        DeviceManager::forgetNative();
        ConnectionManager::forgetNative();
        RSAManager::forgetNative();
        SafariViewManager::forgetNative();
    }
};

TEST_F(LinuxNativesTest, TheEntryRegistersTheDesktopsDeviceSide) {
    auto storage = std::make_shared<MemoryStorage>();
    LinuxNatives::Settings settings;
    // A folder that does not exist makes the photo library report itself as unsupported further
    // down.
    settings.pictureFolder = "/nonexistent-picture-folder";
    VornApplicationStub::registerNatives(std::nullopt, LinuxNatives::factories(storage, settings));
    const std::string id = DeviceManager::get()->getUUID();
    EXPECT_TRUE(LocalDeviceManager::isValidId(id)) << id;
    // Asking again must give the same id, not a newly generated one. The entry checked next shows
    // that it was written to storage.
    EXPECT_EQ(DeviceManager::get()->getUUID(), id);
    EXPECT_TRUE(storage->exists(LocalDeviceManager::DEVICE_ID_ENTRY));
    EXPECT_FALSE(DeviceManager::get()->getCurrentDeviceModel().empty());
    // Not served on a desktop: the callers see no device side.
    EXPECT_EQ(ITouchId::create(), nullptr);
    EXPECT_EQ(IBluetooth::create(), nullptr);
    EXPECT_FALSE(RSAManager::get()->isSupported());
    EXPECT_FALSE(RSAManager::get()->generateKeyPair(2048));
    EXPECT_EQ(RSAManager::get()->getPrivateKey(), std::nullopt);
    // The comparison is exact in content and order. No in-app browser appears, since the settings
    // name no web host.
    EXPECT_EQ(NativeLookup::registeredNames(),
              (std::vector<std::string>{"IRSAManager", "IDeviceManager", "IQRNativeCalls", "PhotoLibInterface",
                                        "IConnectionManager"}));
    // No picture source installed: the scanner is there but not supported.
    const auto scanner = NativeLookup::create<IQRNativeCalls>(IQRNativeCalls::NAME);
    ASSERT_TRUE(scanner);
    EXPECT_FALSE(scanner->isSupported());
    const auto photos = NativeLookup::create<PhotoLibInterface>(PhotoLibInterface::NAME);
    ASSERT_TRUE(photos);
    EXPECT_FALSE(photos->isSupported());
}

TEST_F(LinuxNativesTest, GivenTheWebHostTheInAppBrowserIsAWindowOfIts) {
    auto host = std::make_shared<HeadlessWebHost>();
    LinuxNatives::Settings settings;
    settings.pictureFolder = "/nonexistent-picture-folder";
    // The setting is a function that returns the host, with the pointer cast to the base type that
    // the natives work with.
    settings.webHost = [host] { return std::static_pointer_cast<WebHost>(host); };
    VornApplicationStub::registerNatives(std::nullopt,
                                         LinuxNatives::factories(std::make_shared<MemoryStorage>(), settings));
    const auto names = NativeLookup::registeredNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "SafariViewInterface"), names.end());
    ASSERT_TRUE(SafariViewManager::get()->isSupported());
    SafariViewManager::open("https://sign-in.example/");
    EXPECT_EQ(host->externalViewUrl(), "https://sign-in.example/");
    // Closed before waiting, since the wait ends when the window is finished with. nullopt means
    // that closing brought no result.
    host->closeExternalView();
    EXPECT_EQ(SafariViewManager::waitUntilFinish(), std::nullopt);
}

TEST_F(LinuxNativesTest, IgnoreNativeLeavesTheDefaults) {
    // This one argument suppresses all registration although the factories are passed in. The
    // managers then fall back on their defaults: an empty id and no device name.
    VornApplicationStub::registerNatives(std::vector<std::string>{"ignoreNative"},
                                         LinuxNatives::factories(std::make_shared<MemoryStorage>()));
    EXPECT_TRUE(NativeLookup::registeredNames().empty());
    EXPECT_EQ(DeviceManager::get()->getUUID(), "");
    EXPECT_EQ(DeviceManager::get()->getCurrentDeviceName(), std::nullopt);
}

}  // namespace
}  // namespace vorn
