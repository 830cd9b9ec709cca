#pragma once

#include <cstdint>
#include <span>

namespace vorn {

// A source of bytes read in chunks.
class InputStream {
public:
    virtual ~InputStream() = default;
    // Reads up to `buffer.size()` bytes into the buffer's start and returns how
    // many (at least one for a non-empty buffer), or -1 at the end of the stream.
    virtual std::int32_t read(std::span<std::uint8_t> buffer) = 0;
};

}  // namespace vorn
