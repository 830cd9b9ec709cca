#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vorn {

// A byte array. Bytes are unsigned here; where a peer's format treats them as
// signed (big integers, checksums) the conversion is written out at that place.
using Bytes = std::vector<std::uint8_t>;

// A byte array that may be absent; absent and empty stay distinct.
using OptBytes = std::optional<Bytes>;

}  // namespace vorn
