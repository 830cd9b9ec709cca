#pragma once

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Shared constant byte arrays, never written: a caller that needs a buffer
// takes a copy.
class EmptyArray {
public:
    EmptyArray() = delete;

    static const Bytes& EMPTY_BYTES();  // length 0
    static const Bytes& ZERO_BYTES();   // twenty zero bytes
};

}  // namespace vorn
