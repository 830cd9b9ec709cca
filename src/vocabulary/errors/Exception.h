#pragma once

#include <exception>
#include <optional>
#include <string>

namespace vorn {

// Root of the system's exceptions. A message may be absent (distinct from
// empty); handlers compare it whole, final blank included.
class Exception : public std::exception {
public:
    Exception() = default;
    explicit Exception(std::optional<std::string> message) : message_(std::move(message)) {}

    const std::optional<std::string>& getMessage() const noexcept { return message_; }
    bool hasMessage(std::string_view text) const noexcept { return message_ && *message_ == text; }
    const char* what() const noexcept override { return message_ ? message_->c_str() : ""; }

private:
    std::optional<std::string> message_;
};

// The unchecked kind: a handler for it receives UnsupportedOperationException
// and the helpers' argument errors, never the network or security errors.
class RuntimeException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace vorn
