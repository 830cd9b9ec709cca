#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "vocabulary/base/Installed.h"

namespace vorn {

// Plays a short sound of the application's resources once.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;
    // The resource's path and MIME type; the volume from 0 to 100.
    virtual void play(const std::string& resource, const std::string& mimeType, std::int32_t volume) = 0;

    // The installed player; SilentMediaPlayer when none is installed.
    static std::shared_ptr<MediaPlayer> get();
    static Installed<MediaPlayer> ref;
};

// The desktop's player: it plays nothing, since the sound switch is never
// on (the preferences always answer no sound).
class SilentMediaPlayer : public MediaPlayer {
public:
    void play(const std::string&, const std::string&, std::int32_t) override {}
};

// Headless: records what it was asked to play.
class RecordingMediaPlayer : public MediaPlayer {
public:
    struct Played {
        std::string resource;
        std::string mimeType;
        std::int32_t volume = 0;
    };
    void play(const std::string& resource, const std::string& mimeType, std::int32_t volume) override {
        std::lock_guard lock(mutex_);
        played_.push_back(Played{resource, mimeType, volume});
    }
    std::vector<Played> played() const {
        std::lock_guard lock(mutex_);
        return played_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Played> played_;
};

}  // namespace vorn
