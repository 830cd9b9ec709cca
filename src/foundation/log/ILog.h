/*
 * Declares what a logger must implement: five levels, each with and without a tag, and each with
 * and without an error object.
 */
#pragma once

#include <exception>

#include "foundation/log/LogText.h"

namespace vorn {

// A logger behind the `Log` facade. An absent error is a null pointer.
class ILog {
public:
    // Virtual, so that deleting a logger through an `ILog` pointer runs the destructor of the
    // implementation.
    virtual ~ILog() = default;

    virtual void v(LogText tag, LogText message) = 0;
    // Tag and message are views of the caller's text, so a logger that keeps them beyond the call
    // has to copy them.
    virtual void v(LogText tag, LogText message, const std::exception* error) = 0;
    virtual void d(LogText tag, LogText message) = 0;
    virtual void d(LogText tag, LogText message, const std::exception* error) = 0;
    virtual void i(LogText tag, LogText message) = 0;
    virtual void i(LogText tag, LogText message, const std::exception* error) = 0;
    virtual void w(LogText tag, LogText message) = 0;
    virtual void w(LogText tag, LogText message, const std::exception* error) = 0;
    virtual void e(LogText tag, LogText message) = 0;
    virtual void e(LogText tag, LogText message, const std::exception* error) = 0;

    virtual void v(LogText message) = 0;
    // A literal `nullptr` as second argument selects this form and not tag plus message, because a
    // pointer conversion ranks ahead of a conversion to `LogText`.
    virtual void v(LogText message, const std::exception* error) = 0;
    virtual void d(LogText message) = 0;
    virtual void d(LogText message, const std::exception* error) = 0;
    virtual void i(LogText message) = 0;
    virtual void i(LogText message, const std::exception* error) = 0;
    virtual void w(LogText message) = 0;
    virtual void w(LogText message, const std::exception* error) = 0;
    virtual void e(LogText message) = 0;
    virtual void e(LogText message, const std::exception* error) = 0;
};

}  // namespace vorn
