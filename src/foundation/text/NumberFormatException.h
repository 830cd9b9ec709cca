#pragma once

#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

// A text that is not a decimal number of the requested width.
class NumberFormatException : public IllegalArgumentException {
public:
    using IllegalArgumentException::IllegalArgumentException;
};

}  // namespace vorn
