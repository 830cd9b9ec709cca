#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/run/Clock.h"
#include "platform/run/RecordingSleeper.h"

namespace vorn {

// Headless: a clock that moves only when told to.
class FakeClock : public Clock {
public:
    explicit FakeClock(std::int64_t start = 0) : now_(start) {}
    std::int64_t nowMillis() override { return now_.load(); }
    void set(std::int64_t now) { now_.store(now); }
    void advance(std::int64_t millis) { now_.fetch_add(millis); }

private:
    std::atomic<std::int64_t> now_;
};

// Headless: records each wait and moves a fake clock on by it, so code that
// sleeps until a deadline reaches it without real time passing.
class AdvancingSleeper : public RecordingSleeper {
public:
    explicit AdvancingSleeper(std::shared_ptr<FakeClock> clock) : clock_(std::move(clock)) {}
    void sleepMillis(std::int64_t millis) override;

private:
    std::shared_ptr<FakeClock> clock_;
};

}  // namespace vorn
