#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

#include "vocabulary/base/Installed.h"

namespace vorn {

// The platform's log: prints a text at a level and takes error reports.
// The installed sink sits in `ref`; with none installed nothing is written.
class LogSink {
public:
    static constexpr std::int32_t DEBUG = 1;
    static constexpr std::int32_t INFO = 2;
    static constexpr std::int32_t WARNING = 3;

    virtual ~LogSink() = default;
    virtual void print(std::string_view text, std::int32_t level) = 0;
    virtual void reportError(const std::exception& error) = 0;

    static Installed<LogSink> ref;
};

}  // namespace vorn
