#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace vorn {

// Waiting goes through an injected sleeper, so tests never sleep for real.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepMillis(std::int64_t millis) = 0;
};

// Sleeps the calling thread.
class ThreadSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t millis) override;
};

// Headless: records each requested wait and returns at once.
class RecordingSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t millis) override;
    std::vector<std::int64_t> requests() const;
    std::int64_t total() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::int64_t> requests_;
};

}  // namespace vorn
