#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

// vorn-cli as a program of its own, for the tests that need a second
// process: how long they wait for one at most.
constexpr std::chrono::milliseconds CLI_WATCHDOG{30000};

// In a child process: becomes the command line with these arguments.
[[noreturn]] inline void execCli(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = VORN_CLI_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// The command line as a program, its output and errors into files, its
// input from `input` (nothing when none).
inline pid_t startCli(const std::vector<std::string>& args, const std::string& output, int input = -1) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = input >= 0 ? input : ::open("/dev/null", O_RDONLY);
        const int file = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errors = ::open((output + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null, 0);
        ::dup2(file, 1);
        ::dup2(errors, 2);
        execCli(args);
    }
    return child;
}

// The program's wait status once it ended; none when the watchdog's time
// passed first (the program is then killed).
inline std::optional<int> awaitCliEnd(pid_t child) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    bool ended = true;
    if (handle >= 0) {
        pollfd ready{handle, POLLIN, 0};
        ended = ::poll(&ready, 1, static_cast<int>(CLI_WATCHDOG.count())) == 1;
        ::close(handle);
    }
    if (!ended) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return ended ? std::optional<int>(status) : std::nullopt;
}

inline std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits (at most the watchdog's time) until the file holds `text`.
inline bool awaitText(const std::string& path, const std::string& text) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + CLI_WATCHDOG;
    bool found = false;
    while (!(found = contentOf(path).find(text) != std::string::npos)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{watch, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) {
            break;
        }
        char events[4096];
        [[maybe_unused]] const ssize_t got = ::read(watch, events, sizeof events);
    }
    ::close(watch);
    return found;
}

}  // namespace vorn::test
