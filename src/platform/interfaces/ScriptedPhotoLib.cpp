#include "platform/interfaces/ScriptedPhotoLib.h"

namespace vorn {

void ScriptedPhotoLib::start() {
    std::lock_guard lock(mutex_);
    started_ = true;
    ++starts_;
}

std::int32_t ScriptedPhotoLib::getStatus() {
    std::lock_guard lock(mutex_);
    return started_ && !neverReady_ ? 1 : 0;
}

std::int32_t ScriptedPhotoLib::getCount() { return static_cast<std::int32_t>(photos_.size()); }

OptBytes ScriptedPhotoLib::getImageData(std::int32_t position) {
    std::lock_guard lock(mutex_);
    if (position < 0 || static_cast<std::size_t>(position) >= photos_.size()) {
        return std::nullopt;
    }
    ++reads_;
    return photos_[static_cast<std::size_t>(position)].data;
}

std::int64_t ScriptedPhotoLib::getTimestamp(std::int32_t position) {
    if (position < 0 || static_cast<std::size_t>(position) >= photos_.size()) {
        return 0;
    }
    return photos_[static_cast<std::size_t>(position)].timestamp;
}

void ScriptedPhotoLib::setNeverReady(bool neverReady) {
    std::lock_guard lock(mutex_);
    neverReady_ = neverReady;
}

std::int32_t ScriptedPhotoLib::getReads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

std::int32_t ScriptedPhotoLib::getStarts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

}  // namespace vorn
