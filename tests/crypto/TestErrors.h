#pragma once

#include <string>

#include "vocabulary/errors/Exception.h"

namespace vorn::test {

// The message of the exception the call throws, "<none>" for one without a
// message, "<no exception>" when it returns.
template <class F>
std::string messageOf(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.getMessage().value_or("<none>");
    }
    return "<no exception>";
}

}  // namespace vorn::test
