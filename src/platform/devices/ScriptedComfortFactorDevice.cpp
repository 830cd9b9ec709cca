/*
 * Answers device questions from a script, under one mutex. Verdicts and secrets are separate
 * queues consumed from the front, while the technologies and the visibility stay fixed. Requests
 * are recorded even when their queue is already empty.
 */
#include "platform/devices/ScriptedComfortFactorDevice.h"

#include <algorithm>

namespace vorn {

ScriptedComfortFactorDevice::~ScriptedComfortFactorDevice() {
    // Wipes the secrets that were not read; those handed out have left the queue and are the
    // caller's to wipe.
    for (auto& secret : script_.secrets) {
        if (secret) {
            std::fill(secret->begin(), secret->end(), std::uint8_t{0});
        }
    }
}

std::vector<LocalFactorTechnology> ScriptedComfortFactorDevice::getTechnologies() {
    std::lock_guard lock(mutex_);
    return script_.technologies;
}

ComfortFactorDevice::Verdict ScriptedComfortFactorDevice::checkBiometric(LocalFactorTechnology,
                                                                         const std::string& reason) {
    std::lock_guard lock(mutex_);
    reasons_.push_back(reason);
    if (script_.verdicts.empty()) {
        return Verdict::NOT_AVAILABLE;
    }
    // With PASSED and FAILED scripted, the third check answers NOT_AVAILABLE, whichever
    // technologies were asked for.
    const Verdict verdict = script_.verdicts.front();
    script_.verdicts.pop_front();
    return verdict;
}

OptBytes ScriptedComfortFactorDevice::readPossessionSecret(LocalFactorTechnology) {
    std::lock_guard lock(mutex_);
    ++secretReads_;
    if (script_.secrets.empty()) {
        return std::nullopt;
    }
    // The entry may itself be none: a scripted read without an answer, which still uses up one
    // turn.
    OptBytes secret = std::move(script_.secrets.front());
    script_.secrets.pop_front();
    return secret;
}

bool ScriptedComfortFactorDevice::isBtDeviceVisible() {
    std::lock_guard lock(mutex_);
    return script_.visible;
}

std::vector<std::string> ScriptedComfortFactorDevice::reasons() const {
    std::lock_guard lock(mutex_);
    return reasons_;
}

std::int32_t ScriptedComfortFactorDevice::secretReads() const {
    std::lock_guard lock(mutex_);
    return secretReads_;
}

}  // namespace vorn
