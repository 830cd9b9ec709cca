#pragma once

#include <string_view>

namespace vorn {

// The first stage of a program whose arguments may carry secrets: a launch
// text with its keys (bindingKey, authId) or a personal code. Every local
// user reads a process's arguments (/proc/<pid>/cmdline), and before a main
// runs, the loader maps and relocates every library its program links (GTK
// and WebKitGTK take it a tenth of a second). So such a program is a small
// executable that links the C library alone and hands its arguments to
// `run`: it keeps the process out of core dumps, copies the arguments,
// overwrites the secret ones in place and only then loads the program's
// shared object and calls the main it exports with the copies. While a
// secret is in the arguments, nothing is mapped but the executable, the
// loader and the C library (and a sanitizer's runtime in such a build).
// Nothing here reaches the C++ library: it is not loaded yet.
class ProgramEntry {
public:
    ProgramEntry() = delete;

    // How a program reads its arguments: the options that take a value
    // (the value is never read as a launch text) and, among them, those
    // whose value is a secret. Each list ends with a null.
    struct Arguments {
        const char* const* valueOptions;
        const char* const* secretOptions;
    };
    // The program's name for its messages, its shared object (found beside
    // the executable, as in a build tree, or in ../lib/vorn, as installed)
    // and how it reads its arguments.
    struct Program {
        const char* name;
        const char* library;
        Arguments arguments;
    };
    // What the shared object exports: int vorn_program_main(int argc, char** argv).
    static constexpr const char* MAIN = "vorn_program_main";
    // The status when the program cannot be loaded.
    static constexpr int NOT_LOADED = 127;

    static int run(int argc, char** argv, const Program& program);
    // Overwrites with NULs, in place, each secret option's value and each
    // other argument that holds a launch text.
    static void blankSecrets(int argc, char** argv, const Arguments& arguments);
    // An argument holds a launch text when it holds an address ("://").
    static bool holdsLaunchText(std::string_view arg) { return arg.find("://") != std::string_view::npos; }
};

}  // namespace vorn
