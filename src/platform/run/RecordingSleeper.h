#pragma once

#include <mutex>
#include <vector>

#include "platform/run/Sleeper.h"

namespace vorn {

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
