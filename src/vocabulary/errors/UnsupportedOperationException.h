#pragma once

#include "vocabulary/errors/Exception.h"

namespace vorn {

// The core's general error. The cause forms keep no cause; the cause-only form
// keeps no message either, so message handlers do not recognise it.
class UnsupportedOperationException : public RuntimeException {
public:
    explicit UnsupportedOperationException(std::optional<std::string> message)
        : RuntimeException(std::move(message)) {}
    UnsupportedOperationException(std::optional<std::string> message, const std::exception& /*cause*/)
        : RuntimeException(std::move(message)) {}
    explicit UnsupportedOperationException(const std::exception& /*cause*/) : RuntimeException() {}
};

}  // namespace vorn
