#pragma once

#include <functional>
#include <thread>

namespace vorn {

// SIGTERM and SIGINT as an event: while an instance lives, either signal
// calls the callback once per signal, on a watcher thread of its own (never
// inside the signal handler). The earlier handlers come back at the end.
// One instance at a time.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> onSignal);
    // The callback is told which signal came (SIGTERM or SIGINT).
    explicit TerminationSignals(std::function<void(int)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void watch();

    std::function<void(int)> onSignal_;
    int pipe_[2] = {-1, -1};
    std::thread watcher_;
};

}  // namespace vorn
