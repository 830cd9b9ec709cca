#pragma once

#include "vocabulary/errors/Exception.h"

namespace vorn {

// A failed exchange with a server; usually without a message.
class NetworkOperationException : public Exception {
public:
    NetworkOperationException() = default;
    explicit NetworkOperationException(std::optional<std::string> message) : Exception(std::move(message)) {}
};

}  // namespace vorn
