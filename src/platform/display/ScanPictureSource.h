#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "vocabulary/base/Bytes.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

// Where the QR scanner's picture comes from: an image file the user picks,
// or a picture pasted from the clipboard. `picked` runs once, on any thread:
// with the picture, or with none when the user gave up.
class ScanPictureSource {
public:
    // A picture as a file to read, or as its encoded bytes (PNG or JPEG).
    struct Picture {
        std::optional<std::string> path;
        Bytes bytes;
    };
    using Picked = std::function<void(std::optional<Picture>)>;

    virtual ~ScanPictureSource() = default;
    virtual void requestPicture(Picked picked) = 0;
    // The scan ended: a request still open is withdrawn and its answer dropped.
    virtual void withdraw() {}

    static Installed<ScanPictureSource> ref;
};

// Headless: the picture is the file at a path the test gives (none: the
// user gives up). It answers at once, or, when held, on `answer()`.
class FileScanPictureSource : public ScanPictureSource {
public:
    explicit FileScanPictureSource(std::optional<std::string> path, bool held = false)
        : path_(std::move(path)), held_(held) {}

    void requestPicture(Picked picked) override {
        std::unique_lock lock(mutex_);
        ++requests_;
        if (held_) {
            pending_ = std::move(picked);
            return;
        }
        auto path = path_;
        lock.unlock();
        picked(path ? std::optional<Picture>(Picture{path, {}}) : std::nullopt);
    }
    void withdraw() override {
        std::lock_guard lock(mutex_);
        ++withdrawn_;
        pending_ = nullptr;
    }
    // Answers a held request with the path; false when none is open.
    bool answer() {
        std::unique_lock lock(mutex_);
        Picked picked = std::move(pending_);
        pending_ = nullptr;
        auto path = path_;
        lock.unlock();
        if (!picked) {
            return false;
        }
        picked(path ? std::optional<Picture>(Picture{path, {}}) : std::nullopt);
        return true;
    }
    void setPath(std::optional<std::string> path) {
        std::lock_guard lock(mutex_);
        path_ = std::move(path);
    }
    int requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int withdrawn() const {
        std::lock_guard lock(mutex_);
        return withdrawn_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> path_;
    bool held_;
    Picked pending_;
    int requests_ = 0;
    int withdrawn_ = 0;
};

}  // namespace vorn
