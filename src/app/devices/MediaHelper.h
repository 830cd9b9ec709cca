#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/run/Clock.h"
#include "platform/run/Sleeper.h"

namespace vorn {

// The alert sound and the vibration, each started 100 ms after it is asked
// for and only while its token is still set: a stop within the delay
// prevents it (a stop followed by a new start does not). Both obey the
// sound switch of the preferences, which is never on here, so with the
// application's preferences nothing ever plays or vibrates. Thread-safe.
class MediaHelper {
public:
    static constexpr std::int64_t DELAY_MS = 100;
    static constexpr const char* SOUND = "/beep.mp3";
    static constexpr const char* SOUND_TYPE = "audio/mp3";
    static constexpr std::int32_t VOLUME = 90;

    // Whether the preferences' sound switch is on.
    using SoundSwitch = std::function<bool()>;

    MediaHelper() = delete;

    static void playSound();
    static void stopSound();
    static void vibrateStart();
    static void vibrateStop();

    // The switch to obey; none: the preferences' (always off).
    static void setSoundSwitch(SoundSwitch soundSwitch);
    // The clock and sleeper of the delay (the installed clock and a real
    // sleeper by default); pending starts are dropped.
    static void setTimeSource(std::shared_ptr<Clock> clock, std::shared_ptr<Sleeper> sleeper);
};

}  // namespace vorn
