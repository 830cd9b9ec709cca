/*
 * Plays back a scripted prompt: authenticate notes the reason and restarts the poll count, and
 * getStatus counts polls until the scripted outcome is due. The lookup keeps a shared pointer to
 * what it hands out, so the same object can be inspected later.
 */
#include "platform/interfaces/ScriptedTouchId.h"

namespace vorn {

void ScriptedTouchId::authenticate(const std::string& reason) {
    std::lock_guard lock(mutex_);
    started_ = true;
    polls_ = 0;
    reasons_.push_back(reason);
}

std::int32_t ScriptedTouchId::getStatus() {
    std::lock_guard lock(mutex_);
    if (!started_) {
        return STATUS_OPEN;
    }
    // With openPolls 2, the polls that find the count at 0 and 1 answer open and the next one
    // gives the outcome; polls made before a start are not counted.
    return polls_++ < script_.openPolls ? STATUS_OPEN : script_.outcome;
}

std::vector<std::string> ScriptedTouchId::reasons() const {
    std::lock_guard lock(mutex_);
    return reasons_;
}

std::int32_t ScriptedTouchId::polls() const {
    std::lock_guard lock(mutex_);
    return polls_;
}

std::shared_ptr<ITouchId> ScriptedTouchIdLookup::create() {
    auto made = std::make_shared<ScriptedTouchId>(script_);
    std::lock_guard lock(mutex_);
    created_.push_back(made);
    return made;
}

std::vector<std::shared_ptr<ScriptedTouchId>> ScriptedTouchIdLookup::created() const {
    std::lock_guard lock(mutex_);
    return created_;
}

}  // namespace vorn
