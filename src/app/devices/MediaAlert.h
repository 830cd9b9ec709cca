#pragma once

#include "gui/views/UserAlert.h"

namespace vorn {

// The screens' alert over the media helper (delayed, cancellable, and only
// while the preferences' sound switch is on).
class MediaAlert : public UserAlert {
public:
    void playSound() override;
    void stopSound() override;
    void vibrateStart() override;
    void vibrateStop() override;
};

}  // namespace vorn
