#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vocabulary/errors/Exception.h"

namespace vorn::testing {

// Runs the call and expects a RuntimeException with exactly this message.
inline void expectRuntime(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const RuntimeException& error) {
        EXPECT_EQ(error.getMessage().value_or("<absent>"), message);
    }
}

}  // namespace vorn::testing
