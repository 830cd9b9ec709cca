#include "app/devices/MediaAlert.h"

#include "app/devices/MediaHelper.h"

namespace vorn {

void MediaAlert::playSound() { MediaHelper::playSound(); }
void MediaAlert::stopSound() { MediaHelper::stopSound(); }
void MediaAlert::vibrateStart() { MediaHelper::vibrateStart(); }
void MediaAlert::vibrateStop() { MediaHelper::vibrateStop(); }

}  // namespace vorn
