#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/interfaces/PhotoLibInterface.h"

namespace vorn {

// Headless: a photo library of given pictures and times, for tests. It can
// be unsupported or stay collecting; it counts the pictures read.
class ScriptedPhotoLib : public PhotoLibInterface {
public:
    struct Photo {
        Bytes data;
        std::int64_t timestamp = 0;
    };

    explicit ScriptedPhotoLib(std::vector<Photo> photos, bool supported = true)
        : photos_(std::move(photos)), supported_(supported) {}

    bool isSupported() override { return supported_; }
    void start() override;
    std::int32_t getStatus() override;
    std::int32_t getCount() override;
    OptBytes getImageData(std::int32_t position) override;
    std::int64_t getTimestamp(std::int32_t position) override;

    // Keeps the status at 0 after start (a library that never finishes).
    void setNeverReady(bool neverReady);
    std::int32_t getReads() const;
    std::int32_t getStarts() const;

private:
    const std::vector<Photo> photos_;
    const bool supported_;
    mutable std::mutex mutex_;
    bool started_ = false;
    bool neverReady_ = false;
    std::int32_t reads_ = 0;
    std::int32_t starts_ = 0;
};

}  // namespace vorn
