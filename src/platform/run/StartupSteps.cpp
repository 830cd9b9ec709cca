#include "platform/run/StartupSteps.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>

namespace vorn {
namespace {

std::atomic<bool> recording{false};
// The steady clock's reading, in milliseconds, when the process began.
std::atomic<std::int64_t> began{0};

std::int64_t steadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void StartupSteps::begin(std::int64_t sinceStart) {
    began.store(steadyMillis() - sinceStart);
    recording.store(true);
}

void StartupSteps::reached(std::string_view step) {
    if (!recording.load(std::memory_order_relaxed)) {
        return;
    }
    // One write, so that lines of two threads do not mix.
    const std::string line = "start-up " + std::string(step) + " " + std::to_string(steadyMillis() - began.load()) + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
}

void StartupSteps::end() { recording.store(false); }

}  // namespace vorn
