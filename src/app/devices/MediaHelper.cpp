#include "app/devices/MediaHelper.h"

#include <atomic>
#include <exception>
#include <mutex>

#include "foundation/log/Log.h"
#include "platform/devices/DeviceManager.h"
#include "platform/devices/MediaPlayer.h"
#include "platform/run/OneShotTimers.h"
#include "platform/run/ThreadSleeper.h"

namespace vorn {
namespace {

constexpr std::string_view TAG = "MediaHelper";

struct Media {
    std::mutex mutex;
    MediaHelper::SoundSwitch soundSwitch;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Sleeper> sleeper;
    std::unique_ptr<OneShotTimers> timers;
    // A start is pending or done while its token is set; each start sets a new one.
    std::atomic<std::uint64_t> soundToken{0};
    std::atomic<std::uint64_t> vibrationToken{0};
    std::atomic<std::uint64_t> nextToken{1};
};

Media& media() {
    static Media held;
    return held;
}

bool soundOn() {
    MediaHelper::SoundSwitch soundSwitch;
    {
        std::lock_guard lock(media().mutex);
        soundSwitch = media().soundSwitch;
    }
    // The preferences never turn the sound on.
    return soundSwitch && soundSwitch();
}

void later(std::function<void()> task) {
    Media& m = media();
    std::lock_guard lock(m.mutex);
    if (!m.timers) {
        auto clock = m.clock ? m.clock : Clock::get();
        auto sleeper = m.sleeper ? m.sleeper : std::make_shared<ThreadSleeper>();
        m.timers = std::make_unique<OneShotTimers>(clock, sleeper, [](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::e(TAG, e.what());
            } catch (...) {
                Log::e(TAG, "unknown error");
            }
        });
    }
    m.timers->schedule(MediaHelper::DELAY_MS, std::move(task));
}

}  // namespace

void MediaHelper::playSound() {
    if (!soundOn()) {
        return;
    }
    media().soundToken.store(media().nextToken.fetch_add(1));
    later([] {
        if (media().soundToken.load() != 0) {
            MediaPlayer::get()->play(SOUND, SOUND_TYPE, VOLUME);
        }
    });
}

void MediaHelper::stopSound() { media().soundToken.store(0); }

void MediaHelper::vibrateStart() {
    if (!soundOn()) {
        return;
    }
    media().vibrationToken.store(media().nextToken.fetch_add(1));
    later([] {
        if (media().vibrationToken.load() != 0) {
            DeviceManager::get()->initVibrate();
        }
    });
}

void MediaHelper::vibrateStop() {
    media().vibrationToken.store(0);
    DeviceManager::get()->stopVibrate();
}

void MediaHelper::setSoundSwitch(SoundSwitch soundSwitch) {
    std::lock_guard lock(media().mutex);
    media().soundSwitch = std::move(soundSwitch);
}

void MediaHelper::setTimeSource(std::shared_ptr<Clock> clock, std::shared_ptr<Sleeper> sleeper) {
    std::unique_ptr<OneShotTimers> old;
    {
        std::lock_guard lock(media().mutex);
        media().clock = std::move(clock);
        media().sleeper = std::move(sleeper);
        old = std::move(media().timers);
    }
    old.reset();  // ends its thread, dropping what was pending
}

}  // namespace vorn
