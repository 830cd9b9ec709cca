#pragma once

#include "vocabulary/errors/Exception.h"

namespace vorn {

// A value that is not of the type the caller named, of the unchecked kind.
class ClassCastException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

}  // namespace vorn
