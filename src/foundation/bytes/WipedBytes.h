#pragma once

#include <utility>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// A plain copy of a secret held for the calls that need its bytes, wiped
// when it goes, however the operation ends. Neither copied nor moved.
struct WipedBytes {
    OptBytes value;

    WipedBytes() = default;
    explicit WipedBytes(OptBytes v) : value(std::move(v)) {}
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes();
};

}  // namespace vorn
