#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "vocabulary/base/Installed.h"

namespace vorn {

// The platform's picture gallery (on the desktop, a file chooser for
// pictures). `picked` runs once, on any thread: with the path of the chosen
// picture file, or with none when the user closed it without choosing.
class ImageGallery {
public:
    using Picked = std::function<void(std::optional<std::string> path)>;

    virtual ~ImageGallery() = default;
    virtual void openGallery(Picked picked) = 0;

    static Installed<ImageGallery> ref;
};

// Headless: the user chooses the path given (none: closes without
// choosing), at once or, when held, on `answer()`.
class ScriptedImageGallery : public ImageGallery {
public:
    explicit ScriptedImageGallery(std::optional<std::string> path, bool held = false)
        : path_(std::move(path)), held_(held) {}

    void openGallery(Picked picked) override {
        std::unique_lock lock(mutex_);
        ++opened_;
        if (held_) {
            pending_ = std::move(picked);
            return;
        }
        auto path = path_;
        lock.unlock();
        picked(path);
    }
    // Answers a held request; false when none is open.
    bool answer() {
        std::unique_lock lock(mutex_);
        Picked picked = std::move(pending_);
        pending_ = nullptr;
        auto path = path_;
        lock.unlock();
        if (!picked) {
            return false;
        }
        picked(path);
        return true;
    }
    int opened() const {
        std::lock_guard lock(mutex_);
        return opened_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> path_;
    bool held_;
    Picked pending_;
    int opened_ = 0;
};

}  // namespace vorn
