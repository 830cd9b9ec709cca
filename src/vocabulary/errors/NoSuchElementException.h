#pragma once

#include "vocabulary/errors/Exception.h"

namespace vorn {

// One of the helpers' argument errors, of the unchecked kind.
class NoSuchElementException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

}  // namespace vorn
