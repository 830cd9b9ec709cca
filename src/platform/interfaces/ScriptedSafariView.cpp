#include "platform/interfaces/ScriptedSafariView.h"

namespace vorn {

void ScriptedSafariView::initSessionWithCallback(const std::string& url, std::function<void()> finished) {
    std::lock_guard lock(mutex_);
    shown_.push_back(url);
    open_ = true;
    finished_ = std::move(finished);
}

std::optional<std::string> ScriptedSafariView::waitForResponse() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !open_; });
    --waiting_;
    return std::nullopt;
}

void ScriptedSafariView::destroy() {
    std::lock_guard lock(mutex_);
    ++destroyed_;
}

void ScriptedSafariView::userCloses() {
    std::function<void()> finished;
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            return;
        }
        open_ = false;
        finished = std::move(finished_);
        finished_ = nullptr;
    }
    changed_.notify_all();
    if (finished) {
        finished();
    }
}

std::vector<std::string> ScriptedSafariView::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

int ScriptedSafariView::destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}

bool ScriptedSafariView::isWaiting() const {
    std::lock_guard lock(mutex_);
    return waiting_ > 0;
}

}  // namespace vorn
