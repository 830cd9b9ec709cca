#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "vocabulary/errors/Exception.h"

namespace vorn {

// The unchecked failure of a random-number service (its seed source broke);
// carries the exception that broke it, when there is one.
class ProviderException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
    ProviderException(std::optional<std::string> message, std::exception_ptr cause)
        : RuntimeException(std::move(message)), cause_(std::move(cause)) {}

    std::exception_ptr getCause() const noexcept { return cause_; }

private:
    std::exception_ptr cause_;
};

}  // namespace vorn
