#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vorn {

// A wake-up for interruptible sleeps: once raised, every sleep it guards ends
// at once, the current one and all later ones. Raising is safe from any thread.
class SleepInterrupt {
public:
    void raise();
    bool isRaised() const;
    // Waits until `millis` have passed or the interrupt is raised; true when raised.
    bool waitFor(std::int64_t millis);
    // Lowers it again, for a wake-up that stands for a flag the user can clear
    // (the sleeps it forwards to stay raised).
    void reset();
    // While forwarded, raising this one raises `target` too; at once when this
    // one is raised already. The target must outlive the forwarding; once
    // stopForwarding has returned no raise of this one reaches it any more.
    // Forwarding never forms a cycle (a raise holds each lock on its way).
    void forwardTo(SleepInterrupt& target);
    void stopForwarding(SleepInterrupt& target);

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool raised_ = false;
    std::vector<SleepInterrupt*> targets_;
};

}  // namespace vorn
