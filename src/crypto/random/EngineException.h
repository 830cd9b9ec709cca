#pragma once

#include <exception>
#include <string>

#include "vocabulary/errors/Exception.h"

namespace vorn {

// The failure of the random-number engine's self-seeding read; carries the
// exception that broke the read.
class EngineException : public RuntimeException {
public:
    EngineException(std::string message, std::exception_ptr cause)
        : RuntimeException(std::move(message)), cause_(std::move(cause)) {}
    std::exception_ptr getCause() const noexcept { return cause_; }

private:
    std::exception_ptr cause_;
};

}  // namespace vorn
