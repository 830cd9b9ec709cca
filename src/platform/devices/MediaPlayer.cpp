/*
 * Hands out the installed player or else one shared silent player, so callers need no null check.
 */
#include "platform/devices/MediaPlayer.h"

#include <memory>

namespace vorn {

Installed<MediaPlayer> MediaPlayer::ref;

std::shared_ptr<MediaPlayer> MediaPlayer::get() {
    if (auto installed = ref.get()) {
        return installed;
    }
    static const std::shared_ptr<MediaPlayer> silent = std::make_shared<SilentMediaPlayer>();
    return silent;
}

}  // namespace vorn
