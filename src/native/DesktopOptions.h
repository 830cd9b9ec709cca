#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorn {

// The desktop program's command line: `vorn [--instance NAME] [--store DIR]
// [--ca-file PEM] [LAUNCH]` or `vorn --version | --help`, and in a test-hooks build `--test-script FILE`,
// `--test-result FILE` and `--test-page FILE`. A launch text must be a launch URL within the launch
// text's bound (UriHelper::LAUNCH_TEXT_BOUND): anything else is refused before it reaches a running
// program.
class DesktopOptions {
public:
    DesktopOptions() = default;
    DesktopOptions(const DesktopOptions&) = default;
    DesktopOptions& operator=(const DesktopOptions&) = default;
    DesktopOptions(DesktopOptions&&) noexcept = default;
    DesktopOptions& operator=(DesktopOptions&&) noexcept = default;
    // The launch text carries the request's keys: each copy wipes its own.
    ~DesktopOptions() { wipeLaunch(); }
    void wipeLaunch() noexcept;

    static constexpr int EXIT_OK = 0;
    static constexpr int EXIT_USAGE = 2;
    // A start that names another store than the running program of its instance has.
    static constexpr int EXIT_OTHER_STORE = 3;

    // The program's own name on the session bus besides the default one, so
    // that programs with stores of their own run side by side.
    std::optional<std::string> instance;
    std::optional<std::string> store;
    std::optional<std::string> caFile;
    std::optional<std::string> launch;
    // Print the usage or the version and build number, and end.
    bool help = false;
    bool version = false;
    // A script run in the control view after each load, and the file the
    // run's outcome is written to (test-hooks builds only).
    std::optional<std::string> testScript;
    std::optional<std::string> testResult;
    // The file that holds, after each load of the control view, what it
    // shows and the content view's address (test-hooks builds only).
    std::optional<std::string> testPage;

    // The arguments after the program's name; none with `error` set when
    // they cannot be used.
    static std::optional<DesktopOptions> parse(const std::vector<std::string>& args, std::string& error);
    static std::string usage();
    // "vorn VERSION (build NUMBER)\n", from the build's settings.
    static std::string versionLine();
    // Where the data lives without --store: the user's data directory + "/vorn".
    static std::string defaultStore(const std::optional<std::string>& xdgDataHome, const std::optional<std::string>& home);
    // The store a start names, as an absolute path: --store read from the
    // start's working directory, else the default one of its environment.
    static std::string storePath(const std::optional<std::string>& store, const std::string& workingDirectory,
                                 const std::optional<std::string>& xdgDataHome, const std::optional<std::string>& home);
    // The name on the session bus: `base`, and ".NAME" for an instance.
    static std::string applicationId(const std::string& base, const std::optional<std::string>& instance);
};

}  // namespace vorn
