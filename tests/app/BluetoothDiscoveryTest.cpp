/*
 * Runs the Bluetooth discovery loop, the detection cache and the visibility check against a
 * scripted device side. Time is simulated throughout: a sleeper replaces the pauses between polls,
 * one clock ages the cache entries and another measures the visibility timeout. The fixture binds
 * the sleeper and the wall clock, and a test installs its own side before starting a discovery.
 * These bindings and the cache are shared state, so TearDown clears them for the next test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/devices/BTAction.h"
#include "app/devices/BTCache.h"
#include "app/devices/BtUtils.h"
#include "core/ports/VornCoreSystemIO.h"
#include "env/VornUserWorkflowHtml.h"
#include "foundation/util/CoreUtils.h"
#include "platform/run/FakeClock.h"
#include "platform/interfaces/IBluetooth.h"
#include "platform/run/RecordingSleeper.h"

namespace vorn {
namespace {

// Wall-clock milliseconds that move only when told to.
class FakeWallClock : public VornCoreSystemIO {
public:
    std::int64_t getUtcCurrentTimeMillis() override { return now.load(); }
    std::atomic<std::int64_t> now{1'700'000'000'000};
};

// A discovery side that answers one scripted status per poll (the last one
// repeats) and lists one more device on each poll of `growth`.
class ScriptedBluetooth : public IBluetooth {
public:
    // A device without `uuidString` makes the discovery derive an identity text from `uuid`.
    struct Device {
        std::optional<std::string> name;
        Bytes uuid;
        std::optional<std::string> uuidString;
        std::int32_t type = 0;
    };

    // At least one status is needed, because getStatus takes size() - 1 as the index of the last
    // one.
    ScriptedBluetooth(std::vector<std::int32_t> statuses, std::vector<Device> devices)
        : statuses_(std::move(statuses)), devices_(std::move(devices)) {}

    bool isSupported() override { return supported; }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    // One call is one poll: it advances the script and the list of visible devices together, under
    // the lock. With statuses {0, 1, 1, 5} the fourth call answers 5, and so does any later one.
    std::int32_t getStatus() override {
        std::lock_guard lock(mutex_);
        const std::size_t at = std::min(polls_, statuses_.size() - 1);
        ++polls_;
        // The list grows before the count is read, so the first poll already shows a device. With
        // four devices and perPoll 1, five polls show 1, 2, 3, 4 and 4.
        visible_ = std::min(devices_.size(), visible_ + perPoll);
        return statuses_[at];
    }
    std::int32_t getFoundCount() override {
        std::lock_guard lock(mutex_);
        return static_cast<std::int32_t>(visible_);
    }
    std::optional<std::string> getFoundDeviceName(std::int32_t i) override { return at(i).name; }
    Bytes getFoundDeviceUUID(std::int32_t i) override { return at(i).uuid; }
    std::optional<std::string> getFoundDeviceUUIDString(std::int32_t i) override { return at(i).uuidString; }
    std::int32_t getFoundDeviceType(std::int32_t i) override { return at(i).type; }

    std::size_t polls() {
        std::lock_guard lock(mutex_);
        return polls_;
    }

    bool supported = true;
    std::size_t perPoll = 1;
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};

private:
    // Returns a copy made under the lock, so callers hold no reference into the list. An index
    // outside the list, a negative one included, makes vector::at throw.
    Device at(std::int32_t i) {
        std::lock_guard lock(mutex_);
        return devices_.at(static_cast<std::size_t>(i));
    }
    std::mutex mutex_;
    std::vector<std::int32_t> statuses_;
    std::vector<Device> devices_;
    std::size_t polls_ = 0;
    std::size_t visible_ = 0;
};

// Keeps every poll's detections.
class RecordingAction : public BTAction {
public:
    void newDetection(const std::vector<std::shared_ptr<DeviceInfo>>& devices) override {
        std::lock_guard lock(mutex);
        // Empty lists are kept as well, so the number of entries equals the number of polls that
        // reported.
        detections.push_back(devices);
        // The test for equality asks for the stop once, from within the poll's own callback; with
        // stopAfter at 0 the action never stops itself.
        if (stopAfter > 0 && detections.size() == stopAfter) {
            stop();
        }
    }
    std::mutex mutex;
    std::vector<std::vector<std::shared_ptr<DeviceInfo>>> detections;
    std::size_t stopAfter = 0;
};

// The visibility check's 50 ms pauses move the clock, but only once its
// discovery has ended; the discovery's own pauses pass at once.
class VisibilitySleeper : public Sleeper {
public:
    VisibilitySleeper(std::shared_ptr<FakeClock> clock, std::shared_ptr<ScriptedBluetooth> side)
        : clock_(std::move(clock)), side_(std::move(side)) {}
    // A pause of any other length belongs to the discovery and returns without touching the clock.
    // For the check's own pause, the clock is held until the discovery has stopped; otherwise the
    // timeout could run out before the discovery had its polls.
    void sleepMillis(std::int64_t millis) override {
        if (millis != BtUtils::VISIBILITY_POLL) {
            return;
        }
        // The limit uses real time, since the fake clock stands still during this wait. It keeps a
        // discovery that never stops from hanging the test.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (side_->stops.load() == 0 && std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
        }
        clock_->advance(millis);
    }

private:
    std::shared_ptr<FakeClock> clock_;
    std::shared_ptr<ScriptedBluetooth> side_;
};

class BluetoothDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreUtils::sleeper.set(sleeper);
        VornCoreSystemIO::ref.set(wall);
        BTCache::reset();
    }
    // The device side and Clock::ref are set by some tests only, but are cleared after all of
    // them.
    void TearDown() override {
        IBluetooth::ref.set(nullptr);
        CoreUtils::sleeper.set(nullptr);
        VornCoreSystemIO::ref.set(nullptr);
        Clock::ref.set(nullptr);
        BTCache::reset();
    }
    void install(std::shared_ptr<ScriptedBluetooth> side) { IBluetooth::ref.set(std::move(side)); }

    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<FakeWallClock> wall = std::make_shared<FakeWallClock>();
};

// The two devices cover both identity cases: HEADSET brings its own text, BAND needs one made from
// its bytes.
const ScriptedBluetooth::Device HEADSET{"Headset", {'0', '1'}, "uuid-headset", 1};
const ScriptedBluetooth::Device BAND{"Band", {0x10, 0x20}, std::nullopt, 0};

TEST_F(BluetoothDiscoveryTest, TheGuardEndsOnStatusesOutsideTheRunningSet) {
    // Here 0, 1, -1, 3 and 4 keep the loop going, while 2, 5 and -2 end it. `polls` includes the
    // poll that got the ending status.
    const struct {
        std::vector<std::int32_t> statuses;
        std::size_t polls;
    } cases[] = {
        {{2}, 1},
        {{5}, 1},
        {{0, 1, -1, 4, 3, 2}, 6},
        {{0, 1, 1, 5}, 4},
        {{-2}, 1},
    };
    for (const auto& c : cases) {
        auto side = std::make_shared<ScriptedBluetooth>(c.statuses, std::vector{HEADSET});
        install(side);
        RecordingAction action;
        action.run();
        EXPECT_TRUE(action.isFinish());
        EXPECT_EQ(side->polls(), c.polls) << ::testing::PrintToString(c.statuses);
        EXPECT_EQ(action.detections.size(), c.polls);  // every poll hands over its list, also the last
        EXPECT_EQ(side->starts.load(), 1);
        EXPECT_EQ(side->stops.load(), 1);
    }
    // The sleeper is shared by all cases, and no pause follows a last poll. Six polls give 5
    // pauses, four polls give 3, and the single polls give none, so 8 in total.
    EXPECT_EQ(sleeper->requests(), std::vector<std::int64_t>(5 + 3, 1000));  // 1000 ms between polls
}

TEST_F(BluetoothDiscoveryTest, ARunningDiscoveryEndsAtTheTimeOutOrItsStop) {
    auto side = std::make_shared<ScriptedBluetooth>(std::vector<std::int32_t>{1}, std::vector{HEADSET});
    install(side);
    RecordingAction endless;
    endless.run();
    EXPECT_EQ(sleeper->total(), 240000);
    // The loop polls before its first pause and again after its last: 240 pauses of 1000 ms make
    // 240000 ms and 241 polls.
    EXPECT_EQ(side->polls(), 241U);

    // The same side serves this run too, as its last status repeats. The sleeper's total also
    // carries on, which is why it was checked before.
    RecordingAction stopped;
    stopped.stopAfter = 3;  // stopped while the status is 1: that poll's answer ends it
    stopped.run();
    EXPECT_EQ(stopped.detections.size(), 3U);
}

TEST_F(BluetoothDiscoveryTest, EachDeviceIsReportedOnceWithAStableIdentityText) {
    // One more device shows on each of the first four polls. The third and fourth are repeats of
    // the first two, so those polls find nothing new, and the fifth only delivers the ending
    // status.
    auto side = std::make_shared<ScriptedBluetooth>(std::vector<std::int32_t>{1, 1, 1, 1, 2},
                                                    std::vector{HEADSET, BAND, HEADSET, BAND});
    install(side);
    RecordingAction action;
    action.run();
    ASSERT_EQ(action.detections.size(), 5U);
    ASSERT_EQ(action.detections[0].size(), 1U);
    EXPECT_EQ(action.detections[0][0]->getUuidString(), "uuid-headset");
    EXPECT_EQ(action.detections[0][0]->getName(), "Headset");
    EXPECT_EQ(action.detections[0][0]->getType(), 1);
    ASSERT_EQ(action.detections[1].size(), 1U);
    const auto made = BTAction::createUuidString(BAND.uuid);
    EXPECT_EQ(action.detections[1][0]->getUuidString(), made);
    EXPECT_TRUE(action.detections[2].empty());  // the same headset again
    EXPECT_TRUE(action.detections[3].empty());  // the same band again, at another position
    EXPECT_TRUE(action.detections[4].empty());
}

// The text is the SHA-256 of the bytes in upper-case hex, with a dash after every four bytes. A
// byte below 0x10 is written as one digit: 8F 01 CF EA becomes 8F1CFEA. Groups can therefore be
// shorter than eight characters, and padding them would change a device's identity text.
TEST_F(BluetoothDiscoveryTest, TheMadeIdentityText) {
    EXPECT_EQ(BTAction::createUuidString(Bytes{'a', 'b', 'c'}),
              "BA7816BF-8F1CFEA-414140DE-5DAE2223-B0361A3-96177A9C-B410FF61-F2015AD");
}

TEST_F(BluetoothDiscoveryTest, WithoutASupportedSideNothingRuns) {
    // No side is installed yet, so the first run must finish without one.
    RecordingAction none;
    none.run();
    EXPECT_TRUE(none.isFinish());
    EXPECT_TRUE(none.detections.empty());
    EXPECT_FALSE(BTAction::isSupported());
    auto side = std::make_shared<ScriptedBluetooth>(std::vector<std::int32_t>{1}, std::vector{HEADSET});
    side->supported = false;
    install(side);
    EXPECT_FALSE(BTAction::isSupported());
    RecordingAction unsupported;
    unsupported.run();
    EXPECT_TRUE(unsupported.detections.empty());
    EXPECT_EQ(side->starts.load(), 0);
    // The answer follows the installed side's present state and is not remembered from the earlier
    // call.
    side->supported = true;
    EXPECT_TRUE(BTAction::isSupported());
}

TEST_F(BluetoothDiscoveryTest, TheCacheKeepsADetectionForSixtySeconds) {
    const Bytes uuid{'0', '1'};
    const auto digest = VornUserWorkflowHtml::doHexDigest(uuid);
    EXPECT_EQ(BTCache::checkDevice(digest), std::nullopt);  // empty
    const std::int64_t detected = wall->now.load();
    BTCache::updateDevices({std::make_shared<DeviceInfo>("Headset", uuid, "u", 1)});
    // An update without devices must leave earlier detections alone, since a poll that finds
    // nothing new hands over an empty list.
    BTCache::updateDevices({});
    const struct {
        std::int64_t age;
        bool found;
    } cases[] = {{0, true}, {59999, true}, {60000, false}, {60001, false}};
    for (const auto& c : cases) {
        wall->now = detected + c.age;
        EXPECT_EQ(BTCache::checkDevice(digest).has_value(), c.found) << c.age;
    }
    EXPECT_EQ(BTCache::checkDevice(VornUserWorkflowHtml::doHexDigest(Bytes{'x'})), std::nullopt);
    EXPECT_EQ(BTCache::checkDevice(std::nullopt), std::nullopt);
}

// Lookup and expiry differ at the limit: a lookup wants an age below 60000 ms, while expiry spares
// an entry of exactly 60000 ms. Such an entry is hidden but still stored, so turning the clock
// back to an age of 59999 ms makes it visible again.
TEST_F(BluetoothDiscoveryTest, AnEntryExactlySixtySecondsOldIsKeptButNotFound) {
    const Bytes older{'o'};
    const Bytes newer{'n'};
    BTCache::updateDevices({std::make_shared<DeviceInfo>("old", older, "o", 1)});
    wall->now += 1;
    BTCache::updateDevices({std::make_shared<DeviceInfo>("new", newer, "n", 1)});
    wall->now += 59999;  // the first is 60000 ms old, the second 59999 ms
    EXPECT_EQ(BTCache::checkDevice(VornUserWorkflowHtml::doHexDigest(older)), std::nullopt);
    EXPECT_EQ(BTCache::checkDevice(VornUserWorkflowHtml::doHexDigest(newer)), newer);
    wall->now -= 1;  // back in time: the first entry was kept by the expiry
    EXPECT_EQ(BTCache::checkDevice(VornUserWorkflowHtml::doHexDigest(older)), older);
}

TEST_F(BluetoothDiscoveryTest, TheFirstFreshEntryOfADeviceListedTwiceAnswers) {
    const Bytes uuid{'d'};
    BTCache::updateDevices({std::make_shared<DeviceInfo>("a", uuid, "1", 1)});
    wall->now += 30000;
    BTCache::updateDevices({std::make_shared<DeviceInfo>("b", uuid, "2", 1)});
    wall->now += 40000;  // the first expired, the second is 40000 ms old
    EXPECT_EQ(BTCache::checkDevice(VornUserWorkflowHtml::doHexDigest(uuid)), uuid);
    // The second entry is now 40000 + 20000 = 60000 ms old, the first age at which a lookup
    // refuses it.
    wall->now += 20000;
    EXPECT_EQ(BTCache::checkDevice(VornUserWorkflowHtml::doHexDigest(uuid)), std::nullopt);
}

TEST_F(BluetoothDiscoveryTest, AVisibilityCheckFindsADetectionOfItsOwnDiscovery) {
    auto clock = std::make_shared<FakeClock>();
    Clock::ref.set(clock);
    // Status 1 repeats for ever, so the discovery can end only by a stop or by its own time-out.
    auto side = std::make_shared<ScriptedBluetooth>(std::vector<std::int32_t>{1}, std::vector{HEADSET});
    // Replaces the fixture's sleeper, whose pauses would not move the clock that the check reads.
    CoreUtils::sleeper.set(std::make_shared<VisibilitySleeper>(clock, side));
    install(side);
    const auto digest = VornUserWorkflowHtml::doHexDigest(HEADSET.uuid);
    EXPECT_TRUE(BtUtils::checkDeviceVisibility(digest));
    EXPECT_EQ(side->stops.load(), 1);  // its discovery was stopped and ended
    // The detection went to the cache: the next check needs no discovery.
    EXPECT_TRUE(BtUtils::checkDeviceVisibility(digest));
    EXPECT_EQ(side->starts.load(), 1);
}

TEST_F(BluetoothDiscoveryTest, AVisibilityCheckGivesUpAfterThirtySeconds) {
    auto clock = std::make_shared<FakeClock>();
    Clock::ref.set(clock);
    // Only BAND can be detected, so the digest of HEADSET never matches and the check has to run
    // into its timeout.
    auto side = std::make_shared<ScriptedBluetooth>(std::vector<std::int32_t>{1}, std::vector{BAND});
    CoreUtils::sleeper.set(std::make_shared<VisibilitySleeper>(clock, side));
    install(side);
    EXPECT_FALSE(BtUtils::checkDeviceVisibility(VornUserWorkflowHtml::doHexDigest(HEADSET.uuid)));
    EXPECT_GE(clock->nowMillis(), BtUtils::VISIBILITY_TIMEOUT);
    EXPECT_EQ(side->stops.load(), 1);
}

}  // namespace
}  // namespace vorn
