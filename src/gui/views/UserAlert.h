#pragma once

namespace vorn {

// The alert sound and vibration that call the user's attention to an open
// question. The application implements it over its media helper, which
// obeys the sound switch; without one nothing plays.
class UserAlert {
public:
    virtual ~UserAlert() = default;
    virtual void playSound() = 0;
    virtual void stopSound() = 0;
    virtual void vibrateStart() = 0;
    virtual void vibrateStop() = 0;
};

}  // namespace vorn
