#pragma once

#include <cstdint>
#include <span>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// The service interface of a secure random-number generator. A generator may
// be shared between threads: implementations serialise their calls.
class SecureRandomSpi {
public:
    virtual ~SecureRandomSpi() = default;
    // Adds seed material; an absent seed throws NullPointerException.
    virtual void engineSetSeed(const OptBytes& seed) = 0;
    // Fills the whole of `output`.
    virtual void engineNextBytes(std::span<std::uint8_t> output) = 0;
    // `count` bytes meant as seed for other generators; a negative count
    // throws NegativeArraySizeException-like IllegalArgumentException("<count>").
    virtual Bytes engineGenerateSeed(std::int32_t count) = 0;
};

}  // namespace vorn
