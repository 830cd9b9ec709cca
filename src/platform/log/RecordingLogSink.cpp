/*
 * Copies what it is given into lists under one mutex; the readers return copies, so a test can go
 * through them while other threads keep logging.
 */
#include "platform/log/RecordingLogSink.h"

namespace vorn {

void RecordingLogSink::print(std::string_view text, std::int32_t level) {
    std::lock_guard lock(mutex_);
    lines_.push_back({std::string(text), level});
}

void RecordingLogSink::reportError(const std::exception& error) {
    std::lock_guard lock(mutex_);
    // Only the text is kept, as the exception may be gone after this call.
    errors_.emplace_back(error.what());
}

std::vector<RecordingLogSink::Line> RecordingLogSink::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> RecordingLogSink::errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

void RecordingLogSink::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    errors_.clear();
}

}  // namespace vorn
