#include "platform/run/ProgramEntry.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/run/ProcessHardening.h"

namespace vorn {
namespace {

bool listed(const char* const* names, const char* arg) {
    for (const char* const* name = names; name != nullptr && *name != nullptr; ++name) {
        if (std::strcmp(*name, arg) == 0) {
            return true;
        }
    }
    return false;
}

void blank(char* text) { ::explicit_bzero(text, std::strlen(text)); }

void say(const char* program, const char* what, const char* detail) {
    for (const char* part : {program, ": ", what, detail == nullptr ? "" : ": ", detail == nullptr ? "" : detail,
                             "\n"}) {
        (void)!::write(STDERR_FILENO, part, std::strlen(part));
    }
}

// The shared object beside the executable, else in ../lib/vorn; false when
// neither is there.
bool locate(const char* library, char (&path)[PATH_MAX]) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return false;
    }
    self[length] = '\0';
    char* slash = std::strrchr(self, '/');
    if (slash == nullptr) {
        return false;
    }
    slash[1] = '\0';
    for (const char* under : {"", "../lib/vorn/"}) {
        const std::size_t needed = std::strlen(self) + std::strlen(under) + std::strlen(library) + 1;
        if (needed > sizeof path) {
            continue;
        }
        std::strcpy(path, self);
        std::strcat(path, under);
        std::strcat(path, library);
        if (::access(path, R_OK) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ProgramEntry::blankSecrets(int argc, char** argv, const Arguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        if (listed(arguments.valueOptions, argv[i]) && i + 1 < argc) {
            if (listed(arguments.secretOptions, argv[i])) {
                blank(argv[i + 1]);
            }
            ++i;
        } else if (holdsLaunchText(argv[i])) {
            blank(argv[i]);
        }
    }
}

int ProgramEntry::run(int argc, char** argv, const Program& program) {
    // The program's main refuses to go on when this fails; tried here, the
    // loading is covered too.
    (void)ProcessHardening::forbidCoreDumps();
    char** copies = static_cast<char**>(std::calloc(static_cast<std::size_t>(argc) + 1, sizeof(char*)));
    for (int i = 0; copies != nullptr && i < argc; ++i) {
        copies[i] = ::strdup(argv[i]);
        if (copies[i] == nullptr) {
            say(program.name, "out of memory", nullptr);
            return 1;
        }
    }
    if (copies == nullptr) {
        say(program.name, "out of memory", nullptr);
        return 1;
    }
    blankSecrets(argc, argv, program.arguments);

    char path[PATH_MAX];
    if (!locate(program.library, path)) {
        say(program.name, "the program's library is not beside it nor in ../lib/vorn", program.library);
        return NOT_LOADED;
    }
    // As the loader binds a program's own libraries: lazily, visible to the
    // modules they load in turn.
    void* handle = ::dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
    if (handle == nullptr) {
        say(program.name, "the program's library cannot be loaded", ::dlerror());
        return NOT_LOADED;
    }
    using Main = int (*)(int, char**);
    const auto programMain = reinterpret_cast<Main>(::dlsym(handle, MAIN));
    if (programMain == nullptr) {
        say(program.name, "the program's library has no main", path);
        return NOT_LOADED;
    }
    const int status = programMain(argc, copies);
    // The program wipes what it takes; what it left goes here. The library
    // stays loaded: its objects end with the process.
    for (int i = 0; i < argc; ++i) {
        blank(copies[i]);
        std::free(copies[i]);
    }
    std::free(copies);
    return status;
}

}  // namespace vorn
