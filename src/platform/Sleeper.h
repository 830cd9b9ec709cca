#pragma once

#include <cstdint>

namespace vorn {

// Waiting goes through an injected sleeper, so tests never sleep for real.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepMillis(std::int64_t millis) = 0;
};

}  // namespace vorn
