#include "platform/display/RecordingModalDialog.h"

namespace vorn {

bool RecordingModalDialog::show(std::string_view title, std::string_view body, std::string_view okLabel,
                                std::optional<std::string_view> cancelLabel) {
    std::unique_lock lock(mutex_);
    Shown entry{std::string(title), std::string(body), std::string(okLabel), std::nullopt,
                std::this_thread::get_id()};
    if (cancelLabel) {
        entry.cancelLabel = std::string(*cancelLabel);
    }
    shown_.push_back(std::move(entry));
    changed_.notify_all();
    changed_.wait(lock, [this] { return !holding_; });
    return true;
}

std::vector<RecordingModalDialog::Shown> RecordingModalDialog::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

void RecordingModalDialog::hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void RecordingModalDialog::release() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    changed_.notify_all();
}

void RecordingModalDialog::waitUntilShown(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this, count] { return shown_.size() >= count; });
}

}  // namespace vorn
