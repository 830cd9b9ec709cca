#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

// The web engine's own threads may still run when the process exits and can
// take it down while static objects go; the result is known by then, so the
// process ends without running the exit handlers.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
