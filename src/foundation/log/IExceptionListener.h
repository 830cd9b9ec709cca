#pragma once

#include <exception>
#include <string_view>

namespace vorn {

// The error listener behind `ExceptionListener`. The base listener hands each
// error to the error level of `Log`. An absent error is a null pointer.
class IExceptionListener {
public:
    virtual ~IExceptionListener() = default;

    virtual void catchProcessException(const std::exception* error);
    virtual void catchProcessException(std::string_view tag, const std::exception* error);
    virtual void catchGeneralException(const std::exception* error);
    virtual void catchGeneralException(std::string_view tag, const std::exception* error);
};

}  // namespace vorn
