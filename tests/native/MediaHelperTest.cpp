/*
 * Tests the delayed start of sound and vibration in MediaHelper without real waiting. A FakeClock
 * supplies the time, and HeldSleeper holds the timer until a test wakes it, so a test advances the
 * clock first and then calls wake. Whatever the timer starts arrives in Outputs through the
 * counting player and the vibrating device. MediaHelper, MediaPlayer and DeviceManager are reached
 * through static state, which the fixture sets and clears around a test.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/devices/MediaHelper.h"
#include "gui/screens/Prefs.h"
#include "platform/devices/DeviceManager.h"
#include "platform/run/FakeClock.h"
#include "platform/devices/MediaPlayer.h"
#include "platform/run/SleepInterrupt.h"

namespace vorn {
namespace {

// Holds every sleep of the delay's timer until the test wakes it.
class HeldSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t) override { ADD_FAILURE() << "timers sleep interruptibly"; }
    bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) override {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(millis);
            // Published under the lock together with the request, so wake can reach the interrupt
            // of the sleep in progress.
            current_ = &interrupt;
        }
        changed_.notify_all();
        // Waits without the mutex, which wake needs in order to raise the interrupt. The limit of
        // one hour only ends a sleep that is never woken.
        const bool raised = interrupt.waitFor(3'600'000);
        std::lock_guard lock(mutex_);
        // The interrupt belongs to the caller and may be gone after the return, so wake must no
        // longer find it.
        current_ = nullptr;
        return raised;
    }
    // Counts sleeps from 1 over the whole test and returns the length of the nth. It also waits
    // until a sleep is in progress, so that a following wake has something to raise.
    std::int64_t awaitSleep(std::size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return requests_.size() >= n && current_ != nullptr; });
        return requests_[n - 1];
    }
    void wake() {
        std::lock_guard lock(mutex_);
        if (current_ != nullptr) {
            current_->raise();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int64_t> requests_;
    SleepInterrupt* current_ = nullptr;
};

// Counts plays and vibrations and lets a test wait for them.
class Outputs {
public:
    void add(std::string what) {
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(std::move(what));
        }
        changed_.notify_all();
    }
    // Returns everything seen since the start of the test, not only the new entries, and blocks
    // until there are at least n.
    std::vector<std::string> await(std::size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return seen_.size() >= n; });
        return seen_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> seen_;
};

class CountingPlayer : public MediaPlayer {
public:
    explicit CountingPlayer(Outputs& outputs) : outputs_(outputs) {}
    void play(const std::string& resource, const std::string& mimeType, std::int32_t volume) override {
        outputs_.add("play " + resource + " " + mimeType + " " + std::to_string(volume));
    }

private:
    Outputs& outputs_;
};

class VibratingDevice : public DeviceManager {
public:
    explicit VibratingDevice(Outputs& outputs) : outputs_(outputs) {}
    std::string getCurrentDeviceModel() override { return "test"; }
    std::string getUUID() override { return {}; }
    std::string getBuildVersion() override { return "1"; }
    std::string getBuildNumber() override { return "1"; }
    void initVibrate() override { outputs_.add("vibrate"); }
    // Counted apart from the outputs, so stops do not disturb the expected list of starts.
    void stopVibrate() override { ++stops; }
    int stops = 0;

private:
    Outputs& outputs_;
};

class TestPrefs : public Prefs {
public:
    void saveSettings() override {}
};

class MediaHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        MediaHelper::setTimeSource(clock, sleeper);
        MediaPlayer::ref.set(std::make_shared<CountingPlayer>(outputs));
        DeviceManager::ref.set(device);
        // Stops come after the hooks are in place and cancel a start left over from an earlier
        // test. This already adds to the device's stop count, so tests compare against a count
        // taken beforehand.
        MediaHelper::stopSound();
        MediaHelper::vibrateStop();
    }
    void TearDown() override {
        MediaHelper::setTimeSource(nullptr, nullptr);
        MediaHelper::setSoundSwitch(nullptr);
        MediaPlayer::ref.set(nullptr);
        DeviceManager::ref.set(nullptr);
    }

    // Declared before the device, whose initializer takes a reference to it, and therefore
    // destroyed after it.
    Outputs outputs;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(5000);
    std::shared_ptr<HeldSleeper> sleeper = std::make_shared<HeldSleeper>();
    std::shared_ptr<VibratingDevice> device = std::make_shared<VibratingDevice>(outputs);
};

TEST_F(MediaHelperTest, WithTheApplicationsPreferencesNothingIsEverStarted) {
    auto prefs = std::make_shared<TestPrefs>();
    MediaHelper::setSoundSwitch([prefs] { return prefs->isSound(); });
    MediaHelper::playSound();
    MediaHelper::vibrateStart();
    MediaHelper::setSoundSwitch(nullptr);  // the default switch is as inert
    MediaHelper::playSound();
    MediaHelper::vibrateStart();

    // Switched on now: only this start runs, so none of the above was scheduled.
    MediaHelper::setSoundSwitch([] { return true; });
    MediaHelper::playSound();
    // This is the first sleep ever requested, so the four calls above scheduled nothing.
    EXPECT_EQ(sleeper->awaitSleep(1), 100);
    clock->advance(100);
    sleeper->wake();
    EXPECT_EQ(outputs.await(1), std::vector<std::string>{"play /beep.mp3 audio/mp3 90"});
}

TEST_F(MediaHelperTest, TheSoundPlaysOnce100MsAfterItsStart) {
    MediaHelper::setSoundSwitch([] { return true; });
    MediaHelper::playSound();
    EXPECT_EQ(sleeper->awaitSleep(1), 100);
    // The clock starts at 5000 and the sound is due at 5100. Woken at 5099, the timer finds 1 ms
    // left and sleeps again; at 5100 it plays.
    clock->advance(99);
    sleeper->wake();
    EXPECT_EQ(sleeper->awaitSleep(2), 1);  // not yet due
    clock->advance(1);
    sleeper->wake();
    EXPECT_EQ(outputs.await(1), std::vector<std::string>{"play /beep.mp3 audio/mp3 90"});
}

TEST_F(MediaHelperTest, AStopWithinTheDelayPlaysNothingAndAStartAfterItDoesPlay) {
    MediaHelper::setSoundSwitch([] { return true; });
    MediaHelper::playSound();  // due at 5100
    EXPECT_EQ(sleeper->awaitSleep(1), 100);
    clock->advance(50);
    MediaHelper::stopSound();
    MediaHelper::vibrateStart();  // due at 5150, after the sound's turn
    // The clock reaches 5150, so both turns are due. The sound's turn passes silently, and the
    // vibration recorded after it proves that the turn is over.
    clock->advance(100);
    sleeper->wake();
    EXPECT_EQ(outputs.await(1), std::vector<std::string>{"vibrate"});

    MediaHelper::playSound();
    MediaHelper::stopSound();
    // A stop does not remove the scheduled task, it only keeps it from playing while stopped. The
    // new start lifts that for both tasks, which are due at 5250, so two sounds join the earlier
    // vibration.
    MediaHelper::playSound();  // a new start within the delay: the stopped start's task plays too
    clock->advance(100);
    sleeper->wake();
    EXPECT_EQ(outputs.await(3), (std::vector<std::string>{"vibrate", "play /beep.mp3 audio/mp3 90",
                                                          "play /beep.mp3 audio/mp3 90"}));
}

TEST_F(MediaHelperTest, AVibrationStoppedWithinTheDelayNeverStarts) {
    MediaHelper::setSoundSwitch([] { return true; });
    MediaHelper::vibrateStart();
    EXPECT_EQ(sleeper->awaitSleep(1), 100);
    clock->advance(50);
    const int stopsBefore = device->stops;
    MediaHelper::vibrateStop();
    // The stop reaches the device even though the vibration has not started yet.
    EXPECT_EQ(device->stops, stopsBefore + 1);
    // Due at 5150, after the vibration's 5100. Seeing the sound as the only output shows that the
    // vibration's turn went by without effect.
    MediaHelper::playSound();  // due after the vibration's turn
    clock->advance(100);
    sleeper->wake();
    EXPECT_EQ(outputs.await(1), std::vector<std::string>{"play /beep.mp3 audio/mp3 90"});
}

TEST(MediaPlayerTest, TheDesktopsPlayerIsSilentAndTheDefault) {
    // With nothing installed, get falls back on the silent player.
    MediaPlayer::ref.set(nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SilentMediaPlayer>(MediaPlayer::get()), nullptr);
    RecordingMediaPlayer recording;
    recording.play("/beep.mp3", "audio/mp3", 90);
    ASSERT_EQ(recording.played().size(), 1u);
    EXPECT_EQ(recording.played()[0].volume, 90);
}

}  // namespace
}  // namespace vorn
