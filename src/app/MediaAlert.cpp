/*
 * Passes each sound and vibration call straight to the static MediaHelper function of the same
 * name.
 */
#include "app/MediaAlert.h"

#include "app/MediaHelper.h"

namespace vorn {

void MediaAlert::playSound() { MediaHelper::playSound(); }
void MediaAlert::stopSound() { MediaHelper::stopSound(); }
void MediaAlert::vibrateStart() { MediaHelper::vibrateStart(); }
void MediaAlert::vibrateStop() { MediaHelper::vibrateStop(); }

}  // namespace vorn
