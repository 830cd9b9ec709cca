/*
 * Lets callers feed a hash piecewise through update and collect it with digest without knowing the
 * algorithm; BaseHash implements the buffering, and SHA256Impl supplies the compression, padding
 * and output encoding.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// An incremental message digest.
class IMessageDigest {
public:
    virtual ~IMessageDigest() = default;
    virtual std::string name() const = 0;
    virtual std::int32_t hashSize() const = 0;
    virtual std::int32_t blockSize() const = 0;
    virtual void update(std::uint8_t b) = 0;
    virtual void update(std::span<const std::uint8_t> data) = 0;
    virtual void update(std::span<const std::uint8_t> data, std::int32_t offset, std::int32_t length) = 0;
    virtual Bytes digest() = 0;
    virtual void reset() = 0;
};

}  // namespace vorn
