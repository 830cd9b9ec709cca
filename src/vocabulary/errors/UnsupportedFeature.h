#pragma once

#include <string>

#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {

// The core's general error with the unsupported-feature text: what this side
// does not do, or a request it cannot read.
[[noreturn]] inline void unsupported() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }

}  // namespace vorn
