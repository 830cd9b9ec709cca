/*
 * Exercises the Bluetooth confirmation of a GUI against the shared detection cache, to show when a
 * cached detection answers and when a screen has to run. The fixture binds a settable clock,
 * empties the cache and gives the GUI a cache binding and a discovery factory. A test then fills
 * the cache, moves the clock and asks for a confirmation. Whether a screen ran is read from two
 * counters, the discoveries created and the pages drawn.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../gui/FoundDevices.h"
#include "app/devices/BTCache.h"
#include "app/devices/BTCacheBinding.h"
#include "core/ports/VornCoreSystemIO.h"
#include "env/VornUserWorkflowHtml.h"
#include "gui/views/WebGuiViews.h"
#include "localfactor/VornLocalSecurityProfile.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/run/Sleeper.h"

namespace vorn {
namespace {

using Text = std::optional<std::string>;

class WallClock : public VornCoreSystemIO {
public:
    std::int64_t getUtcCurrentTimeMillis() override { return now.load(); }
    std::atomic<std::int64_t> now{1'800'000'000'000};
};

class YieldSleeper : public Sleeper {
public:
    // Drops the requested pause but gives other threads a turn, so dialog waits cost no real time.
    void sleepMillis(std::int64_t /*millis*/) override { std::this_thread::yield(); }
};

// Counts the pages drawn: a screen draws at least one.
class CountingGui : public WebGuiViews {
public:
    CountingGui() : WebGuiViews(MemoryResourceLoader()) {}
    // Closing here, and not in the base destructor, keeps the refreshResources override and
    // `pages` alive while the GUI shuts down.
    ~CountingGui() override { close(); }
    void refreshResources() override { ++pages; }
    std::atomic<int> pages{0};
};

// The Bluetooth confirmation over the application's cache of detections.
class BluetoothConfirmTest : public ::testing::Test {
protected:
    void SetUp() override {
        VornCoreSystemIO::ref.set(clock);
        BTCache::reset();
        gui->screens().dialogs().setDialogSleeper(std::make_shared<YieldSleeper>());
        gui->setBluetoothCache(std::make_shared<BTCacheBinding>());
        // `batch` is read when a discovery is created, so a test may fill it after SetUp. The
        // factory holds `this`, so it must not run after the fixture is gone.
        gui->setBluetoothDiscovery([this] {
            ++discoveries;
            return std::make_shared<test::FoundDevices>(batch);
        });
    }
    // Screens end first and the GUI is dropped next, while the cache, the clock and the fixture
    // they use still exist.
    void TearDown() override {
        gui->screens().cleanup();
        gui.reset();
        BTCache::reset();
        VornCoreSystemIO::ref.set(nullptr);
    }
    // The request carries the hex digest of the UUID, while the answer is the UUID's own bytes.
    OptBytes confirm(const Bytes& uuid) {
        return gui->screens().htmlBluetoothConfirm(VornUserWorkflowHtml::doHexDigest(uuid), Text("t"), Text("x"),
                                                   Text("f"));
    }

    const Bytes mine{4, 2};
    std::shared_ptr<WallClock> clock = std::make_shared<WallClock>();
    std::shared_ptr<CountingGui> gui = std::make_shared<CountingGui>();
    std::vector<std::shared_ptr<DeviceInfo>> batch;
    std::atomic<int> discoveries{0};
};

TEST_F(BluetoothConfirmTest, ADeviceSeenLatelyAnswersWithoutAScreen) {
    BTCache::updateDevices({std::make_shared<DeviceInfo>(std::string("Mine"), mine, std::nullopt, 0)});
    clock->now += VornLocalSecurityProfile().getCacheBluetoothInterval() - 1;
    EXPECT_EQ(confirm(mine), mine);
    EXPECT_EQ(discoveries.load(), 0);
    EXPECT_EQ(gui->pages.load(), 0);
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::MAIN);
}

TEST_F(BluetoothConfirmTest, AStaleEntryRunsTheScreenWhoseFindsAreCached) {
    BTCache::updateDevices({std::make_shared<DeviceInfo>(std::string("Mine"), mine, std::nullopt, 0)});
    // An age equal to the interval already counts as stale; the test before stays one millisecond
    // below it.
    clock->now += VornLocalSecurityProfile().getCacheBluetoothInterval();  // too old now
    batch = {std::make_shared<DeviceInfo>(std::string("Other"), Bytes{9}, std::nullopt, 0),
             std::make_shared<DeviceInfo>(std::string("Mine"), mine, std::nullopt, 0)};
    EXPECT_EQ(confirm(mine), mine);
    EXPECT_EQ(discoveries.load(), 1);
    EXPECT_GE(gui->pages.load(), 1);
    // The screen's discovery filled the cache: the next confirmation needs no screen.
    const int pages = gui->pages.load();
    // Device 9 was not the one asked for, so finding it shows that the whole batch was cached and
    // not just the match.
    EXPECT_EQ(BTCache::checkDevice(VornUserWorkflowHtml::doHexDigest(Bytes{9})), (Bytes{9}));
    EXPECT_EQ(confirm(mine), mine);
    EXPECT_EQ(discoveries.load(), 1);
    EXPECT_EQ(gui->pages.load(), pages);
}

TEST_F(BluetoothConfirmTest, AnotherDeviceInTheCacheDoesNotConfirm) {
    BTCache::updateDevices({std::make_shared<DeviceInfo>(std::string("Other"), Bytes{9}, std::nullopt, 0)});
    batch = {std::make_shared<DeviceInfo>(std::string("Mine"), mine, std::nullopt, 0)};
    EXPECT_EQ(confirm(mine), mine);
    EXPECT_EQ(discoveries.load(), 1);  // the screen ran and found it
}

TEST_F(BluetoothConfirmTest, WithoutTheCacheTheScreenAlwaysRuns) {
    // This GUI gets no setBluetoothCache call, so the fresh entry stored below cannot answer for
    // it.
    auto bare = std::make_shared<CountingGui>();
    bare->screens().dialogs().setDialogSleeper(std::make_shared<YieldSleeper>());
    int found = 0;
    bare->setBluetoothDiscovery([&] {
        ++found;
        return std::make_shared<test::FoundDevices>(std::vector<std::shared_ptr<DeviceInfo>>{
            std::make_shared<DeviceInfo>(std::string("Mine"), mine, std::nullopt, 0)});
    });
    BTCache::updateDevices({std::make_shared<DeviceInfo>(std::string("Mine"), mine, std::nullopt, 0)});
    EXPECT_EQ(
        bare->screens().htmlBluetoothConfirm(VornUserWorkflowHtml::doHexDigest(mine), Text("t"), Text("x"), Text("f")),
        mine);
    EXPECT_EQ(found, 1);
    // TearDown covers the fixture's GUI alone. This one is cleaned up here, while `found`, which
    // its factory holds by reference, is still alive.
    bare->screens().cleanup();
}

}  // namespace
}  // namespace vorn
