#pragma once

#include <cstdint>
#include <span>

#include "foundation/bytes/InputStream.h"

namespace vorn {

class Streams {
public:
    Streams() = delete;

    // Reads until `byteCount` bytes have arrived at dst[offset...] or the
    // stream ends; returns how many arrived. Bytes behind them keep their
    // values. A range outside `dst` raises IndexOutOfBoundsException.
    static std::int32_t readFully(InputStream& in, std::span<std::uint8_t> dst, std::int32_t offset,
                                  std::int32_t byteCount);
};

}  // namespace vorn
