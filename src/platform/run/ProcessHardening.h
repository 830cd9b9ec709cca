#pragma once

namespace vorn {

// Keeps what a process holds (keys, codes, entered factors) out of core
// files and out of reach of other processes of the same user: the process
// is marked not dumpable, which also closes its memory and its /proc files
// to them, and its core limit is 0, soft and hard, so nothing it starts
// dumps core either. A program calls it first thing in main, before any
// secret is read. A debug build leaves both alone when the environment
// variable VORN_ALLOW_CORE_DUMPS is "1"; a release build ignores it.
class ProcessHardening {
public:
    ProcessHardening() = delete;

    static constexpr const char* ALLOW_CORE_DUMPS = "VORN_ALLOW_CORE_DUMPS";

    // False when the system refused a step: the program should not go on.
    static bool forbidCoreDumps();
};

}  // namespace vorn
