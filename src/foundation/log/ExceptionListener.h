#pragma once

#include <exception>
#include <memory>

#include "foundation/log/IExceptionListener.h"

namespace vorn {

// The facade through which errors that end an operation are reported. Until
// the application installs its own, a base `IExceptionListener` listens.
// Reports are never rethrown.
class ExceptionListener {
public:
    ExceptionListener() = delete;

    // Installs the listener; none puts the base listener back.
    static void setImpl(std::shared_ptr<IExceptionListener> listener);

    static void catchProcessException(const std::exception& error);
    static void catchProcessException(const std::exception* error);
    static void catchGeneralException(const std::exception& error);
    static void catchGeneralException(const std::exception* error);

private:
    static std::shared_ptr<IExceptionListener> installed();
};

}  // namespace vorn
