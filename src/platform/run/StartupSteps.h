#pragma once

#include <cstdint>
#include <string_view>

namespace vorn {

// The steps of the desktop program's start as it reaches them, for the
// start-up benchmark: once `begin` is called (the program does it where
// VORN_FIRST_SCREEN is set), each `reached` writes one line "start-up <step>
// <ms>" on standard error, the time since the process began. Until then, and
// in every other program, `reached` does nothing.
class StartupSteps {
public:
    StartupSteps() = delete;

    // `sinceStart`: how long ago the process began, now (to a clock tick).
    static void begin(std::int64_t sinceStart);
    static void reached(std::string_view step);
    // Once the first screen is shown: later steps are not the start's.
    static void end();
};

}  // namespace vorn
