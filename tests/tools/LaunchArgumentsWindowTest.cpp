// How long a starting program shows its launch text (and vorn-cli its
// personal code) in the process list, and that it stops before any library
// of the program is loaded: while a secret is in /proc/<pid>/cmdline, only
// the entry, the loader and the C library may be mapped (in a sanitizer
// build the sanitizer's runtime and what it needs too). Each start is
// polled from its fork until the secrets are gone, then killed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/TempDirectory.h"

namespace vorn {
namespace {

constexpr int STARTS = 20;

using Clock = std::chrono::steady_clock;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shared objects that may be mapped while a secret is in the arguments.
bool allowedWhileShown(const std::string& name) {
    std::vector<std::string> allowed = {"ld-linux", "libc.so"};
#ifdef VORN_SANITIZER_RUNTIME
    allowed.insert(allowed.end(), {"libasan.so", "libubsan.so", "libtsan.so", "libm.so", "libgcc_s.so",
                                   "libstdc++.so"});
#endif
    return std::any_of(allowed.begin(), allowed.end(), [&](const std::string& prefix) { return name.starts_with(prefix); });
}

// A shared object's file name: "lib<name>.so", maybe with its version
// numbers after it ("libc.so.6"); not the loader's cache ("ld.so.cache").
bool sharedObject(const std::string& name) {
    const std::size_t so = name.find(".so");
    if (so == std::string::npos) {
        return false;
    }
    const std::string rest = name.substr(so + 3);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const bool dot = rest[i] == '.' && i + 1 < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i + 1]));
        if (!dot && !std::isdigit(static_cast<unsigned char>(rest[i]))) {
            return false;
        }
    }
    return true;
}

// The first shared object in the maps that is not allowed, or "".
std::string programLibrary(const std::string& maps) {
    std::istringstream lines(maps);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos) {
            continue;
        }
        const std::string path = line.substr(slash);
        const std::string name = std::filesystem::path(path).filename().string();
        if (sharedObject(name) && !allowedWhileShown(name)) {
            return path;
        }
    }
    return "";
}

struct Start {
    bool started = false;  // its own arguments were seen
    bool blanked = false;  // seen without the secrets
    double firstShown = -1;  // ms after the fork
    double lastShown = -1;
    double gone = -1;
    std::string loadedWhileShown;
};

// Polls the process until its arguments no longer show the secrets.
Start watch(pid_t pid, const std::string& entry, const std::string& marker, const std::vector<std::string>& secrets,
            Clock::time_point forked) {
    Start start;
    const std::string proc = "/proc/" + std::to_string(pid);
    const auto deadline = forked + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        // The maps first: a library they show was there when the arguments were read after them.
        const std::string maps = readAll(proc + "/maps");
        const std::string arguments = readAll(proc + "/cmdline");
        const double at = std::chrono::duration<double, std::milli>(Clock::now() - forked).count();
        if (arguments.find(marker) == std::string::npos) {
            int status = 0;
            if (arguments.empty() && ::waitpid(pid, &status, WNOHANG) == pid) {
                break;  // ended
            }
            continue;  // not yet the program (the fork before its exec)
        }
        start.started = true;
        const bool shown = std::any_of(secrets.begin(), secrets.end(), [&](const std::string& secret) {
            return arguments.find(secret) != std::string::npos;
        });
        if (!shown) {
            start.blanked = true;
            start.gone = at;
            break;
        }
        if (start.firstShown < 0) {
            start.firstShown = at;
        }
        start.lastShown = at;
        // Maps read before the exec are the test's own; the entry's name tells them apart.
        if (maps.find(entry) != std::string::npos && start.loadedWhileShown.empty()) {
            start.loadedWhileShown = programLibrary(maps);
        }
    }
    return start;
}

std::string randomText(std::mt19937_64& random, const char* alphabet, std::size_t length) {
    const std::string letters(alphabet);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += letters[random() % letters.size()];
    }
    return text;
}

struct Program {
    std::string path;
    bool withPin;
    bool desktop;
};

void measure(const Program& program) {
    const std::string entry = std::filesystem::canonical(program.path).string();
    std::mt19937_64 random(std::random_device{}());
    std::vector<double> windows;
    double longest = 0;
    for (int n = 0; n < STARTS; ++n) {
        SCOPED_TRACE("start " + std::to_string(n + 1));
        test::TempDirectory directory;
        const std::string store = directory.sub("store-" + randomText(random, "abcdefghij", 12));
        const std::string key = randomText(random, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 24);
        const std::string pin = randomText(random, "123456789", 9);
        const std::string launch = "kelmar://callback?authId=QUJD&bindingId=QUJD&bindingKey=" + key +
                                   "&r3Url=https%3A%2F%2F127.0.0.1%3A9%2FVUX%2Fservices%2FR3";
        std::vector<std::string> args = {program.path, "--store", store};
        std::vector<std::string> secrets = {key};
        if (program.withPin) {
            args.insert(args.end(), {"--pin", pin});
            secrets.push_back(pin);
        }
        if (program.desktop) {
            args.insert(args.end(), {"--instance", "window" + std::to_string(::getpid()) + "x" + std::to_string(n)});
        }
        args.push_back(launch);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const std::string home = directory.path();

        const Clock::time_point forked = Clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("XDG_DATA_HOME", home.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
            ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
            // A process that keeps out of core dumps closes its maps to other
            // processes of the user; one with the tracing capabilities (root)
            // still reads them. Without them, a debug build keeps them open.
            if (::geteuid() != 0) {
                ::setenv("VORN_ALLOW_CORE_DUMPS", "1", 1);
            }
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        const Start start = watch(pid, entry, store, secrets, forked);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        ASSERT_TRUE(start.started) << "the program's arguments were never seen";
        ASSERT_TRUE(start.blanked) << "the program ended, or went on for 30 s, with its secrets in its arguments";
        EXPECT_EQ(start.loadedWhileShown, "") << "a secret was in the arguments after the program's libraries began to load";
        const double window = start.firstShown < 0 ? 0 : start.gone - start.firstShown;
        windows.push_back(window);
        longest = std::max(longest, start.lastShown < 0 ? 0 : start.lastShown - start.firstShown);
    }
    std::sort(windows.begin(), windows.end());
    std::printf("%s: %d starts; the secrets were in the arguments for at most %.2f ms (median %.2f ms), from the "
                "first poll that saw them to the first that found them gone; longest seen %.2f ms\n",
                std::filesystem::path(program.path).filename().c_str(), STARTS, windows.back(),
                windows[windows.size() / 2], longest);
}

TEST(LaunchArgumentsWindow, TheCommandLineBlanksTheLaunchTextAndTheCodeBeforeItsLibrariesLoad) {
    measure({VORN_CLI_PROGRAM, true, false});
}

#ifdef VORN_DESKTOP_PROGRAM
TEST(LaunchArgumentsWindow, TheDesktopProgramBlanksTheLaunchTextBeforeItsLibrariesLoad) {
    measure({VORN_DESKTOP_PROGRAM, false, true});
}
#endif

}  // namespace
}  // namespace vorn
