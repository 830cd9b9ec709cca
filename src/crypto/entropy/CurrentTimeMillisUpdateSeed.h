#pragma once

#include <cstdint>
#include <functional>

#include "crypto/entropy/OnUpdateSeedListener.h"
#include "foundation/bytes/Arrays.h"

namespace vorn {

// The 8-byte form of counter × current time (wrapping), the counter starting at 1.
class CurrentTimeMillisUpdateSeed : public OnUpdateSeedListener {
public:
    explicit CurrentTimeMillisUpdateSeed(std::function<std::int64_t()> clockMillis) : clock_(std::move(clockMillis)) {}
    Bytes onUpdate() override {
        const std::uint64_t value = counter_ * static_cast<std::uint64_t>(clock_());
        ++counter_;
        return Arrays::longToBytes(static_cast<std::int64_t>(value));
    }

private:
    std::function<std::int64_t()> clock_;
    std::uint64_t counter_ = 1;
};

}  // namespace vorn
